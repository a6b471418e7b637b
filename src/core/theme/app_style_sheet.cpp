/*
 * Turns a theme's colours into the text of a Qt style sheet. The rule text is kept as a template
 * in which a colour stands as a name in braces, such as {accent}, and AppTheme::styleSheet joins
 * the template parts, works out a colour for each name and writes it in. Derived shades for hover,
 * pressed, disabled and status looks are computed here from the theme's ComponentColors,
 * RoleColors and ColorScheme, so a theme supplies base colours and not every state. A new name in
 * a template needs an entry in the colour table, or it stays in the sheet as literal text.
 */
#include "core/theme/app_theme.h"

#include <QHash>

#include "core/theme/color_alpha.h"
#include "core/theme/contrast.h"
#include "core/theme/style_sheet_parts.h"

// AppTheme::styleSheet: the one style sheet of a theme. Sizes are written here once; only the
// colours come from the theme, so switching themes never moves a control.

// Material's state layers: 8% of the content colour while hovered, 12% while pressed.
const char *StyleSheetParts::controls()
{
    // Borders and paddings are balanced so that a state change does not move the content. An
    // unfocused field has a 1px border and 12px padding, a focused one 2px and 11px, 13px both
    // ways. An outlined button's 1px border with 11px padding equals the filled button's 12px, and
    // 12 + 20 + 12 gives the 44px of ComponentMetrics::buttonMinHeight. A chip is 4 + 24 + 4 =
    // 32px high, so its 16px radius makes round ends. The plain hasError rule ranks equal to
    // :focus and comes later, so a focused field with an error needs its own rule to get the 2px
    // border.
    return R"(
QToolTip {
    background-color: {tooltip};
    color: {text};
    border: none;
    border-radius: 4px;
    padding: 6px 8px;
}
QDialog {
    background-color: {surface};
}
QLabel[styleRole="dialogTitle"], QLabel[styleRole="topBarTitle"] {
    color: {text};
    font-size: 20px;
    font-weight: 600;
}
QWidget[styleRole="topBar"], QWidget[styleRole="navigationRail"], QWidget[styleRole="drawer"] {
    background-color: {surface};
}
QWidget[styleRole="bottomSheet"] {
    background-color: {surface};
    border-top-left-radius: 16px;
    border-top-right-radius: 16px;
}
QFrame[styleRole="card"] {
    background-color: {surface};
    border: 1px solid {line};
    border-radius: 12px;
}
QFrame[styleRole="divider"] {
    background-color: {line};
    border: none;
    min-height: 1px;
    max-height: 1px;
}
QFrame[styleRole="verticalDivider"] {
    background-color: {line};
    border: none;
    min-width: 1px;
    max-width: 1px;
}
QPushButton {
    background-color: {accentFill};
    color: {onAccent};
    border: none;
    border-radius: 8px;
    padding: 12px 16px;
    min-height: 20px;
    font-size: 14px;
    font-weight: 500;
}
QPushButton:hover {
    background-color: {accentHover};
}
QPushButton:pressed {
    background-color: {accentPressed};
}
QPushButton:disabled {
    background-color: {disabledFill};
    color: {muted};
}
QPushButton[styleRole="outlinedButton"] {
    background-color: transparent;
    color: {accent};
    border: 1px solid {accent};
    padding: 11px 15px;
}
QPushButton[styleRole="textButton"], QToolButton[styleRole="textButton"] {
    background-color: transparent;
    color: {accent};
    border: none;
    border-radius: 8px;
    padding: 12px 16px;
    min-height: 20px;
    font-size: 14px;
    font-weight: 500;
}
QPushButton[styleRole="outlinedButton"]:hover, QPushButton[styleRole="textButton"]:hover,
QToolButton[styleRole="textButton"]:hover {
    background-color: {accentOverlayHover};
}
QPushButton[styleRole="outlinedButton"]:pressed, QPushButton[styleRole="textButton"]:pressed,
QToolButton[styleRole="textButton"]:pressed {
    background-color: {accentOverlayPressed};
}
QPushButton[styleRole="outlinedButton"]:disabled {
    background-color: transparent;
    color: {muted};
    border-color: {line};
}
QPushButton[styleRole="textButton"]:disabled, QToolButton[styleRole="textButton"]:disabled {
    background-color: transparent;
    color: {muted};
}
QPushButton[styleRole="chip"] {
    background-color: {chip};
    color: {chipLabel};
    border: none;
    border-radius: 16px;
    padding: 4px 8px;
    min-height: 24px;
    max-height: 24px;
    font-size: 12px;
    font-weight: 500;
}
QPushButton[styleRole="chip"]:hover {
    background-color: {chipHover};
}
QPushButton[styleRole="chip"]:checked {
    background-color: {chipSelected};
}
QPushButton[styleRole="chip"]:disabled {
    background-color: {chipDisabled};
}
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background-color: {inputFill};
    color: {text};
    border: 1px solid {line};
    border-radius: 8px;
    padding: 12px;
    selection-background-color: {accent};
    selection-color: {onAccent};
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid {accent};
    padding: 11px;
}
QLineEdit[hasError="true"], QPlainTextEdit[hasError="true"], QTextEdit[hasError="true"],
QAbstractSpinBox[hasError="true"], QComboBox[hasError="true"] {
    border: 1px solid {inputError};
    padding: 12px;
}
QLineEdit[hasError="true"]:focus, QPlainTextEdit[hasError="true"]:focus,
QTextEdit[hasError="true"]:focus, QAbstractSpinBox[hasError="true"]:focus,
QComboBox[hasError="true"]:focus {
    border: 2px solid {inputError};
    padding: 11px;
}
/* A list opens under its box with its entries in view, not over the box scrolled to the current
   entry, where a short window showed that entry alone. */
QComboBox {
    combobox-popup: 0;
}
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 16px;
    border: none;
}
QComboBox::down-arrow {
    image: url(:/icons/chevron_down_{brightness}.svg);
    width: 16px;
    height: 16px;
}
QComboBox QAbstractItemView {
    background-color: {surface};
    color: {text};
    border: 1px solid {line};
    selection-background-color: {primaryContainer};
    selection-color: {text};
    outline: none;
}
QLabel[styleRole="fieldLabel"] {
    color: {inputLabel};
    font-size: 14px;
}
QTabWidget::pane {
    border: none;
}
QTabBar::tab {
    background-color: transparent;
    color: {muted};
    border: none;
    border-bottom: 2px solid transparent;
    padding: 12px 16px;
    font-size: 14px;
    font-weight: 500;
}
QTabBar::tab:selected {
    color: {accent};
    border-bottom: 2px solid {accent};
}
QWidget[styleRole="navigationRail"] QToolButton, QWidget[styleRole="navigationRail"] QPushButton {
    background-color: transparent;
    color: {muted};
    border: none;
}
QWidget[styleRole="navigationRail"] QToolButton:checked,
QWidget[styleRole="navigationRail"] QPushButton:checked {
    background-color: {indicator};
    color: {accent};
}
)";
}

// Reads the theme without changing it and builds a new string on each call: first the table of
// names and colours, then the joined template, then the replacements. The theme's colours should
// be set beforehand, since a QColor left unset would be written out as a colour all the same.
QString AppTheme::styleSheet() const
{
    const ComponentColors &c = components;
    const RoleColors &r = roles;
    // A filled button keeps the accent unless its white label would fall below 3:1 on it (the dark
    // theme's light blue); then it takes the accent just dark enough.
    const QColor accentFill = Contrast::readableFill(c.accent, colorScheme.onPrimary, Contrast::largeText);
    // Keys are the template names without their braces. The hover and pressed shades of a filled
    // button are blended from accentFill and not from the raw accent, so they follow it when it
    // has been darkened. Buttons with a transparent ground get the accent at a low opacity
    // instead, which lets whatever lies beneath show through. withAlpha replaces the opacity a
    // colour already has and does not multiply it: a colour at 0.5 passed with 0.08 ends at 0.08.
    // The placeholder text colour, inputHint, is not in this table because it reaches the controls
    // through AppTheme::palette.
    QHash<QString, QColor> colors = {
        { QStringLiteral("tooltip"), c.tooltipBackground },
        { QStringLiteral("text"), c.text },
        { QStringLiteral("surface"), c.surface },
        { QStringLiteral("line"), c.line },
        { QStringLiteral("muted"), c.muted },
        { QStringLiteral("accent"), c.accent },
        { QStringLiteral("onAccent"), colorScheme.onPrimary },
        { QStringLiteral("accentFill"), accentFill },
        { QStringLiteral("accentHover"), Contrast::blend(accentFill, colorScheme.onPrimary, 0.08) },
        { QStringLiteral("accentPressed"), Contrast::blend(accentFill, colorScheme.onPrimary, 0.12) },
        { QStringLiteral("accentOverlayHover"), ColorAlpha::withAlpha(c.accent, 0.08) },
        { QStringLiteral("accentOverlayPressed"), ColorAlpha::withAlpha(c.accent, 0.12) },
        { QStringLiteral("disabledFill"), ColorAlpha::withAlpha(c.text, 0.12) },
        { QStringLiteral("chip"), c.chipBackground },
        { QStringLiteral("chipHover"), Contrast::blend(c.chipBackground, c.text, 0.08) },
        { QStringLiteral("chipSelected"), c.chipSelected },
        { QStringLiteral("chipDisabled"), c.chipDisabled },
        { QStringLiteral("chipLabel"), c.chipLabel },
        { QStringLiteral("inputFill"), c.inputFill },
        { QStringLiteral("inputError"), c.inputErrorBorder },
        { QStringLiteral("inputLabel"), c.inputLabel },
        { QStringLiteral("primaryContainer"), colorScheme.primaryContainer },
        { QStringLiteral("indicator"), c.navigationIndicator },
        { QStringLiteral("page"), scaffoldBackground },
        { QStringLiteral("accentTile"), ColorAlpha::withAlpha(c.accent, 0.10) },
        { QStringLiteral("onFilled"), r.onFilled },
        { QStringLiteral("onFilledSoft"), ColorAlpha::withAlpha(r.onFilled, 0.9) },
        { QStringLiteral("onFilledTile"), ColorAlpha::withAlpha(r.onFilled, 0.2) },
        { QStringLiteral("onFilledHover"), ColorAlpha::withAlpha(r.onFilled, 0.3) },
        { QStringLiteral("notice"), r.notice },
        { QStringLiteral("success"), r.success },
        { QStringLiteral("failure"), r.failure },
        { QStringLiteral("warning"), r.warning },
        { QStringLiteral("danger"), r.danger },
        { QStringLiteral("dangerHover"), r.dangerHover },
        { QStringLiteral("dangerText"), r.dangerText },
        { QStringLiteral("cautionText"), r.cautionText },
        { QStringLiteral("brandStart"), r.brandStart },
        { QStringLiteral("brandEnd"), r.brandEnd },
        { QStringLiteral("onBrandMuted"), r.onBrandMuted },
        { QStringLiteral("badgeStart"), r.badgeStart },
        { QStringLiteral("badgeEnd"), r.badgeEnd },
        { QStringLiteral("offlineStart"), r.offlineStart },
        { QStringLiteral("offlineEnd"), r.offlineEnd },
        { QStringLiteral("filterStart"), r.filterStart },
        { QStringLiteral("filterEnd"), r.filterEnd },
        { QStringLiteral("filterAction"), r.filterAction },
        { QStringLiteral("filterFooter"), r.filterFooter },
        { QStringLiteral("filterFooterLine"), r.filterFooterLine },
        { QStringLiteral("topBar"), r.topBar },
        { QStringLiteral("scrim"), r.scrim },
        { QStringLiteral("emptyTitle"), r.emptyTitle },
        { QStringLiteral("emptyMessage"), r.emptyMessage },
    };
    // Runs parallel to StyleSheetParts::statusTones: entry i of both must mean the same status,
    // and the loop's limit of 4 must match both lists. A different order in one of them would give
    // a status another one's colours without any error.
    const QColor statusColors[] = { r.statusPending, r.statusRejected, r.statusFrozen, r.statusTerminated };
    for (int i = 0; i < 4; ++i) {
        // The tone's text becomes the start of four names, so a tone "frozen" yields frozenTint,
        // frozenEdge, frozenFill and frozenFillHover. Renaming a tone therefore means renaming
        // these in the templates too.
        const QString tone = QLatin1String(StyleSheetParts::statusTones[i]);
        // The fill carries onFilled text, so it goes through the contrast check, here with the
        // default ratio and not the largeText one that the accent fill asks for.
        const QColor fill = Contrast::readableFill(statusColors[i], r.onFilled);
        // Tint and edge take the status colour itself and not the adjusted fill: 5% for a faint
        // ground and 30% for a border that stands out from it.
        colors.insert(tone + QStringLiteral("Tint"), ColorAlpha::withAlpha(statusColors[i], 0.05));
        colors.insert(tone + QStringLiteral("Edge"), ColorAlpha::withAlpha(statusColors[i], 0.30));
        colors.insert(tone + QStringLiteral("Fill"), fill);
        // A factor of 110 divides the brightness by 1.1, so a fill whose strongest channel is 220
        // goes to 200. It starts from the adjusted fill, so hovering moves further from a light
        // label and not back towards the raw colour.
        colors.insert(tone + QStringLiteral("FillHover"), fill.darker(110));
    }
    // The order of the parts matters, because of two Qt rules of equal rank the later one wins.
    // QPushButton:pressed in controls() and QPushButton[styleRole="mutedTextButton"] in
    // components() rank the same, and the second keeps its transparent ground because it comes
    // later. With the parts swapped, the filled button's pressed colour would show through on such
    // buttons.
    QString sheet = QString::fromUtf8(StyleSheetParts::controls())
        + QString::fromUtf8(StyleSheetParts::components()) + StyleSheetParts::frame();
    // Not a colour but a piece of a file name, so it is replaced apart from the table: a dark
    // theme asks for :/icons/chevron_down_dark.svg. Both variants must exist in the resources
    // under these names.
    sheet.replace(
        QStringLiteral("{brightness}"), isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
    // Each name is searched for with its braces, so {accent} does not touch {accentFill}, and the
    // braces of the rule blocks are left alone because a line break follows them. QHash gives its
    // entries in no fixed order, which does no harm: css() returns text without braces, so one
    // replacement can't create or break another name. An opaque colour becomes "#RRGGBB"; one at
    // 8% becomes "rgba(r, g, b, 20)", with the opacity on the 0 to 255 scale.
    for (auto it = colors.cbegin(); it != colors.cend(); ++it)
        sheet.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), ColorAlpha::css(it.value()));
    return sheet;
}
