#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/theme/dark_theme.h"
#include "core/theme/light_theme.h"

namespace {

QString withoutColours(QString sheet)
{
    sheet.replace(QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}")), QStringLiteral("<c>"));
    sheet.replace(QRegularExpression(QStringLiteral("rgba\\([^)]*\\)")), QStringLiteral("<c>"));
    sheet.replace(QStringLiteral("_light."), QStringLiteral("_<b>.")).replace(QStringLiteral("_dark."), QStringLiteral("_<b>."));
    return sheet;
}

} // namespace

TEST(AppTheme, ColourSchemesOfBothThemes)
{
    const ColorScheme l = LightTheme::theme().colorScheme;
    const ColorScheme d = DarkTheme::theme().colorScheme;
    EXPECT_EQ(l.brightness, ThemeBrightness::light);
    EXPECT_EQ(d.brightness, ThemeBrightness::dark);
    const struct { const char *role; QColor light, dark, expectedLight, expectedDark; } cases[] = {
        {"primary", l.primary, d.primary, QColor(0x3B82F6), QColor(0x60A5FA)},
        {"on primary", l.onPrimary, d.onPrimary, Qt::white, Qt::white},
        {"primary container", l.primaryContainer, d.primaryContainer, QColor(0xDBEAFE), QColor(0x2563EB)},
        {"on primary container", l.onPrimaryContainer, d.onPrimaryContainer, QColor(0x2563EB), QColor(0xDBEAFE)},
        {"secondary", l.secondary, d.secondary, QColor(0x8B5CF6), QColor(0xA78BFA)},
        {"secondary container", l.secondaryContainer, d.secondaryContainer, QColor(0xF3E8FF), QColor(0x7C3AED)},
        {"on secondary container", l.onSecondaryContainer, d.onSecondaryContainer, QColor(0x7C3AED), QColor(0xF3E8FF)},
        {"error", l.error, d.error, QColor(0xEF4444), QColor(0xF87171)},
        {"error container", l.errorContainer, d.errorContainer, QColor(0xFEE2E2), QColor(0xDC2626)},
        {"on error container", l.onErrorContainer, d.onErrorContainer, QColor(0xDC2626), QColor(0xFEE2E2)},
        {"surface", l.surface, d.surface, Qt::white, QColor(0x1F2937)},
        {"on surface", l.onSurface, d.onSurface, QColor(0x1E293B), QColor(0xF9FAFB)},
        {"outline", l.outline, d.outline, QColor(0xE2E8F0), QColor(0x374151)},
        {"outline variant", l.outlineVariant, d.outlineVariant, QColor(0xE5E7EB), QColor(0x374151)},
        {"background", l.background, d.background, Qt::white, QColor(0x121212)},
        {"on background", l.onBackground, d.onBackground, Qt::black, Qt::white},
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
    const struct { const char *name; AppTheme theme; QColor text; } cases[] = {
        {"light", LightTheme::theme(), QColor(0x1E293B)},
        {"dark", DarkTheme::theme(), QColor(0xF9FAFB)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.theme.textTheme, AppTypography::textTheme().colored(c.text));
        EXPECT_EQ(c.theme.textTheme.labelSmall.color, c.text);
        EXPECT_EQ(c.theme.topBarTitle, AppTypography::headlineMediumStyle().withColor(c.text));
    }
}

TEST(AppTheme, SwitchingThemesChangesColoursButNoSizeSpacingOrCorner)
{
    const AppTheme light = LightTheme::theme();
    const AppTheme dark = DarkTheme::theme();
    EXPECT_NE(light.styleSheet(), dark.styleSheet());
    EXPECT_EQ(withoutColours(light.styleSheet()), withoutColours(dark.styleSheet()));
    EXPECT_NE(light.components, dark.components);
    // The type scale is the same apart from its colour.
    EXPECT_EQ(light.textTheme.colored(Qt::black), dark.textTheme.colored(Qt::black));
}

TEST(AppTheme, PaletteCarriesThePageSurfaceTextAndAccentColours)
{
    const struct { const char *name; AppTheme theme; QColor page, surface, text, accent, hint; } cases[] = {
        {"light", LightTheme::theme(), QColor(0xF8FAFC), Qt::white, QColor(0x1E293B), QColor(0x3B82F6), QColor(0x94A3B8)},
        {"dark", DarkTheme::theme(), QColor(0x111827), QColor(0x1F2937), QColor(0xF9FAFB), QColor(0x60A5FA), QColor(0x6B7280)},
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
