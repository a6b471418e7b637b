/*
 * Joins a line edit, a clear button and two filter buttons into one bar and turns the edit's
 * several signals into one changed signal. Text, cursor and selection changes go through
 * onFieldValueChanged, which compares them with the last reported values, updates the clear button
 * and passes on to reportText; Enter goes to reportText directly. The divider and the text filter
 * button depend on both the window's width and m_filterButtonsShown, so both paths meet in
 * applyWidth. Colours are drawn into the icons, so applyTheme makes the icons anew.
 */
#include "shared/widgets/app_search_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/window_width_watcher.h"

namespace {

QToolButton *iconButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(32, 32);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not take the focus, so the user can go on typing in
    // the field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

AppSearchBar::AppSearchBar(const QString &hintText, QWidget *parent)
    : QFrame(parent)
    , m_searchIcon(new QLabel(this))
    , m_field(new QLineEdit(this))
    , m_clearButton(iconButton(QStringLiteral("searchClearButton"), this))
    , m_filterButton(iconButton(QStringLiteral("searchFilterButton"), this))
    , m_divider(new QFrame(this))
    , m_filterTextButton(new QToolButton(this))
    , m_width(new WindowWidthWatcher(this))
{
    setObjectName(QStringLiteral("appSearchBar"));
    StyleRole::set(this, StyleRole::searchBar);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_searchIcon->setFixedSize(20, 20);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(hintText);
    m_field->setFont(AppTypography::bodyLargeStyle().font());
    // m_clearButton does this work; the built-in button would be a second one beside it.
    m_field->setClearButtonEnabled(false);
    // The field starts empty; onFieldValueChanged shows the button once there is text.
    m_clearButton->setVisible(false);
    m_clearButton->setToolTip(QStringLiteral("مسح"));
    m_clearButton->setAccessibleName(AppStrings::of().pick(u"مسح", u"Clear"));
    m_filterButton->setToolTip(QStringLiteral("فلترة"));
    m_filterButton->setAccessibleName(AppStrings::of().pick(u"فلترة", u"Filter"));
    m_field->setAccessibleName(hintText);

    StyleRole::set(m_divider, StyleRole::verticalDivider);
    m_divider->setFrameShape(QFrame::NoFrame);
    m_filterTextButton->setObjectName(QStringLiteral("searchFilterTextButton"));
    m_filterTextButton->setText(QStringLiteral("فلترة"));
    m_filterTextButton->setIconSize(QSize(16, 16));
    m_filterTextButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterTextButton->setCursor(Qt::PointingHandCursor);
    StyleRole::set(m_filterTextButton, StyleRole::textButton);
    // The bar is only 48 high: the text button keeps the look of the theme's text buttons but
    // not their 44-high box.
    m_filterTextButton->setStyleSheet(QStringLiteral("QToolButton { padding: 0px 8px; min-height: 0px; }"));

    auto *row = new QHBoxLayout(this);
    // A height of 48 less 8 above and 8 below leaves 32, just the side of the icon buttons.
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(0);
    row->addWidget(m_searchIcon);
    row->addSpacing(8);
    row->addWidget(m_field, 1);
    row->addWidget(m_clearButton);
    row->addWidget(m_filterButton);
    auto *dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(4, 0, 4, 0);
    dividerBox->addWidget(m_divider);
    row->addLayout(dividerBox);
    row->addWidget(m_filterTextButton);

    connect(m_field, &QLineEdit::textChanged, this, &AppSearchBar::onFieldValueChanged);
    connect(m_field, &QLineEdit::cursorPositionChanged, this, &AppSearchBar::onFieldValueChanged);
    connect(m_field, &QLineEdit::selectionChanged, this, &AppSearchBar::onFieldValueChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &AppSearchBar::reportText);
    // Clearing changes the text, so textChanged leads to the empty text being reported and the
    // button hidden; nothing more is needed here.
    connect(m_clearButton, &QToolButton::clicked, m_field, &QLineEdit::clear);
    connect(m_filterButton, &QToolButton::clicked, this, &AppSearchBar::filterTapped);
    connect(m_filterTextButton, &QToolButton::clicked, this, &AppSearchBar::filterTapped);
    connect(m_width, &WindowWidthWatcher::wideChanged, this, &AppSearchBar::applyWidth);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &AppSearchBar::applyTheme);

    // Neither signal has come yet, so the first icons and the first visibility are set by hand.
    applyTheme();
    applyWidth(m_width->isWide());
}

QString AppSearchBar::text() const
{
    return m_field->text();
}

QString AppSearchBar::hintText() const
{
    return m_field->placeholderText();
}

void AppSearchBar::setHintText(const QString &hintText)
{
    m_field->setPlaceholderText(hintText);
}

// QLineEdit announces one edit through several signals; the value is reported once per change.
void AppSearchBar::onFieldValueChanged()
{
    const QString text = m_field->text();
    const int cursor = m_field->cursorPosition();
    const int selectionStart = m_field->selectionStart();
    const int selectionLength = m_field->selectedText().size();
    // Typing "a" into an empty field leaves text "a" and cursor 1: the first signal reports it,
    // and the next one finds the same four values and stops here. The starting values, cursor 0
    // and selection start -1, are those of an empty field without a selection.
    if (text == m_lastText && cursor == m_lastCursor && selectionStart == m_lastSelectionStart
        && selectionLength == m_lastSelectionLength)
        return;
    // Stored before the report, so a signal raised while a receiver handles changed is compared
    // with the new value.
    m_lastText = text;
    m_lastCursor = cursor;
    m_lastSelectionStart = selectionStart;
    m_lastSelectionLength = selectionLength;
    m_clearButton->setVisible(!text.isEmpty());
    reportText();
}

void AppSearchBar::reportText()
{
    emit changed(m_field->text());
}

void AppSearchBar::setFilterButtonsShown(bool shown)
{
    // Set before applyWidth, which reads it. The icon button does not depend on the width, so it
    // is switched here directly.
    m_filterButtonsShown = shown;
    m_filterButton->setVisible(shown);
    applyWidth(m_width->isWide());
}

void AppSearchBar::applyWidth(bool wide)
{
    m_divider->setVisible(wide && m_filterButtonsShown);
    m_filterTextButton->setVisible(wide && m_filterButtonsShown);
}

void AppSearchBar::applyTheme()
{
    const AppTheme &theme = ThemeManager::instance().theme();
    const ComponentColors &c = theme.components;
    m_searchIcon->setPixmap(AppIcons::pixmap(AppIcon::search, 20, c.muted, devicePixelRatioF()));
    m_clearButton->setIcon(AppIcons::icon(AppIcon::close, c.muted));
    m_filterButton->setIcon(AppIcons::icon(AppIcon::filter, c.muted));
    m_filterTextButton->setIcon(AppIcons::icon(AppIcon::filter, c.accent));
}
