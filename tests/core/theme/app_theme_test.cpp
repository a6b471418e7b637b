/*
 * Pins down the light and dark themes by comparing them with literal colours and with each other,
 * then measures whether their texts can be read. Each theme is built by its theme() function and
 * examined through its colour scheme, text styles, palette and finished style sheet. The last test
 * checks the contrast calculation itself against known ratios, since the readability test rests on
 * it.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/theme/contrast.h"
#include "core/theme/dark_theme.h"
#include "core/theme/light_theme.h"

namespace {

// Masks what may differ between the themes, so that the remaining text can be compared. Hex and
// rgba() colours all become the same mark, and so does the theme suffix of a file name:
// arrow_light.svg and arrow_dark.svg come out identical.
QString withoutColours(QString sheet)
{
    sheet.replace(QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}")), QStringLiteral("<c>"));
    sheet.replace(QRegularExpression(QStringLiteral("rgba\\([^)]*\\)")), QStringLiteral("<c>"));
    sheet.replace(QStringLiteral("_light."), QStringLiteral("_<b>."))
        .replace(QStringLiteral("_dark."), QStringLiteral("_<b>."));
    return sheet;
}

} // namespace

TEST(AppTheme, ColourSchemesOfBothThemes)
{
    const ColorScheme l = LightTheme::theme().colorScheme;
    const ColorScheme d = DarkTheme::theme().colorScheme;
    EXPECT_EQ(l.brightness, ThemeBrightness::light);
    EXPECT_EQ(d.brightness, ThemeBrightness::dark);
    // The colours are given as 0xRRGGBB, which QColor takes as opaque. In the primary, secondary
    // and error pairs the container and its text colour swap places between the themes: 2563EB on
    // DBEAFE in light, DBEAFE on 2563EB in dark.
    const struct
    {
        const char *role;
        QColor light, dark, expectedLight, expectedDark;
    } cases[] = {
        { "primary", l.primary, d.primary, QColor(0x3B82F6), QColor(0x60A5FA) },
        { "on primary", l.onPrimary, d.onPrimary, Qt::white, Qt::white },
        { "primary container", l.primaryContainer, d.primaryContainer, QColor(0xDBEAFE), QColor(0x2563EB) },
        { "on primary container", l.onPrimaryContainer, d.onPrimaryContainer, QColor(0x2563EB),
            QColor(0xDBEAFE) },
        { "secondary", l.secondary, d.secondary, QColor(0x8B5CF6), QColor(0xA78BFA) },
        { "secondary container", l.secondaryContainer, d.secondaryContainer, QColor(0xF3E8FF),
            QColor(0x7C3AED) },
        { "on secondary container", l.onSecondaryContainer, d.onSecondaryContainer, QColor(0x7C3AED),
            QColor(0xF3E8FF) },
        { "error", l.error, d.error, QColor(0xEF4444), QColor(0xF87171) },
        { "error container", l.errorContainer, d.errorContainer, QColor(0xFEE2E2), QColor(0xDC2626) },
        { "on error container", l.onErrorContainer, d.onErrorContainer, QColor(0xDC2626), QColor(0xFEE2E2) },
        { "surface", l.surface, d.surface, Qt::white, QColor(0x1F2937) },
        { "on surface", l.onSurface, d.onSurface, QColor(0x1E293B), QColor(0xF9FAFB) },
        { "outline", l.outline, d.outline, QColor(0xE2E8F0), QColor(0x374151) },
        { "outline variant", l.outlineVariant, d.outlineVariant, QColor(0xE5E7EB), QColor(0x374151) },
        { "background", l.background, d.background, Qt::white, QColor(0x121212) },
        { "on background", l.onBackground, d.onBackground, Qt::black, Qt::white },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(c.light, c.expectedLight);
        EXPECT_EQ(c.dark, c.expectedDark);
    }
    EXPECT_EQ(LightTheme::theme().scaffoldBackground, QColor(0xF8FAFC));
    EXPECT_EQ(DarkTheme::theme().scaffoldBackground, QColor(0x111827));
    EXPECT_EQ(LightTheme::theme().primaryColor, QColor(0x3B82F6));
    EXPECT_EQ(DarkTheme::theme().primaryColor, QColor(0x60A5FA));
}

TEST(AppTheme, EveryTextRoleTakesTheThemesTextColour)
{
    const struct
    {
        const char *name;
        AppTheme theme;
        QColor text;
    } cases[] = {
        { "light", LightTheme::theme(), QColor(0x1E293B) },
        { "dark", DarkTheme::theme(), QColor(0xF9FAFB) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The expected value is built from the shared type scale, so a theme may change nothing
        // but the colour.
        EXPECT_EQ(c.theme.textTheme, AppTypography::textTheme().colored(c.text));
        EXPECT_EQ(c.theme.textTheme.labelSmall.color, c.text);
        EXPECT_EQ(c.theme.topBarTitle, AppTypography::headlineMediumStyle().withColor(c.text));
    }
}

TEST(AppTheme, SwitchingThemesChangesColoursButNoSizeSpacingOrCorner)
{
    const AppTheme light = LightTheme::theme();
    const AppTheme dark = DarkTheme::theme();
    // Without this check two identical sheets would pass the masked comparison below and prove
    // nothing about switching.
    EXPECT_NE(light.styleSheet(), dark.styleSheet());
    EXPECT_EQ(withoutColours(light.styleSheet()), withoutColours(dark.styleSheet()));
    EXPECT_NE(light.components, dark.components);
    // The type scale is the same apart from its colour.
    EXPECT_EQ(light.textTheme.colored(Qt::black), dark.textTheme.colored(Qt::black));
}

TEST(AppTheme, PaletteCarriesThePageSurfaceTextAndAccentColours)
{
    // accent is expected as the highlight and hint as the placeholder text; text serves two
    // palette roles, on the page and inside input fields.
    const struct
    {
        const char *name;
        AppTheme theme;
        QColor page, surface, text, accent, hint;
    } cases[] = {
        { "light", LightTheme::theme(), QColor(0xF8FAFC), Qt::white, QColor(0x1E293B), QColor(0x3B82F6),
            QColor(0x94A3B8) },
        { "dark", DarkTheme::theme(), QColor(0x111827), QColor(0x1F2937), QColor(0xF9FAFB), QColor(0x60A5FA),
            QColor(0x6B7280) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPalette p = c.theme.palette();
        EXPECT_EQ(p.color(QPalette::Window), c.page);
        EXPECT_EQ(p.color(QPalette::Base), c.surface);
        EXPECT_EQ(p.color(QPalette::WindowText), c.text);
        EXPECT_EQ(p.color(QPalette::Text), c.text);
        EXPECT_EQ(p.color(QPalette::Highlight), c.accent);
        EXPECT_EQ(p.color(QPalette::PlaceholderText), c.hint);
    }
}

TEST(AppTheme, FillsInEveryColourOfItsStyleSheet)
{
    for (const AppTheme &theme : { LightTheme::theme(), DarkTheme::theme() }) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        // Looks for a placeholder, a name of letters between braces with nothing else. The rule
        // blocks of a style sheet do not match, because their colons, spaces and semicolons are
        // not letters.
        const QRegularExpressionMatch left
            = QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}")).match(theme.styleSheet());
        EXPECT_FALSE(left.hasMatch()) << left.captured().toStdString();
    }
}

TEST(AppTheme, EveryTextColourReadsOnTheGroundItIsDrawnOn)
{
    for (const AppTheme &theme : { LightTheme::theme(), DarkTheme::theme() }) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        const ComponentColors &c = theme.components;
        const RoleColors &r = theme.roles;
        // Built inside the loop because the pairs come from the theme at hand. Where the ground is
        // itself a filled colour the text is onFilled; the active sidebar item turns this round
        // and uses onFilled as its ground.
        const struct
        {
            const char *what;
            QColor text, ground;
        } cases[] = {
            { "text on the page", c.text, theme.scaffoldBackground },
            { "text on a card", c.text, c.surface },
            { "muted text on the page", c.muted, theme.scaffoldBackground },
            { "muted text on a card", c.muted, c.surface },
            { "a plain message", r.onFilled, r.notice },
            { "a success message", r.onFilled, r.success },
            { "a failure message", r.onFilled, r.failure },
            { "a warning message", r.onFilled, r.warning },
            { "a destructive button", r.onFilled, r.danger },
            { "a destructive button, hovered", r.onFilled, r.dangerHover },
            { "a destructive menu entry", r.dangerText, c.surface },
            { "a warning on a dialog", r.cautionText, c.surface },
            { "the sidebar at its start", r.onFilled, r.brandStart },
            { "the sidebar at its end", r.onFilled, r.brandEnd },
            { "the avatar", r.onFilled, r.badgeEnd },
            { "the active sidebar item", r.badgeStart, r.onFilled },
            { "the offline banner", r.onFilled, r.offlineStart },
            { "the filter panel's header", r.onFilled, r.filterStart },
            { "the filter panel's button", r.onFilled, r.filterAction },
            { "an empty list's headline", r.emptyTitle, theme.scaffoldBackground },
            { "an empty list's explanation", r.emptyMessage, theme.scaffoldBackground },
        };
        // EXPECT lets the loop go on, so one run names each pair that is too faint.
        for (const auto &k : cases)
            EXPECT_GE(Contrast::ratio(k.text, k.ground), Contrast::bodyText) << k.what;
    }
}

TEST(Contrast, MeasuresAsTheAccessibilityGuidelinesDoAndDarkensAFillUntilItsTextReads)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: 1.05 / 0.05 = 21 for
    // black and white, and 1.05 / 1.05 = 1 for a colour on itself.
    EXPECT_NEAR(Contrast::ratio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Contrast::ratio(Qt::white, Qt::white), 1.0, 1e-9);
    // A grey just above the 4.5 required below: its luminance is about 0.181, and 1.05 / 0.231
    // gives 4.54.
    EXPECT_NEAR(Contrast::ratio(QColor(0x767676), Qt::white), 4.54, 0.01);
    // The frozen centre's light blue carries white text only once darkened; a dark fill stays.
    const QColor frozen = Contrast::readableFill(QColor(0x38BDF8), Qt::white);
    // The two bounds together keep the result between 4.5 and 5.0, so the fill may be darkened
    // until the white text reads but not much beyond.
    EXPECT_GE(Contrast::ratio(frozen, Qt::white), 4.5);
    EXPECT_LT(Contrast::ratio(frozen, Qt::white), 5.0) << "no darker than it needs";
    // Already at about 7.6 to 1 against white, so it must come back unchanged.
    EXPECT_EQ(Contrast::readableFill(QColor(0x475569), Qt::white), QColor(0x475569));
}
