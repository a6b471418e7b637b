/*
 * Checks the text theme's fifteen styles as plain values, then checks the fonts Qt really draws
 * with. The first tests compare the theme with a table and a sample of the single-style accessors
 * with the theme. The later ones lay text out with QTextLayout and read back the glyph runs and
 * cursor positions, which shows family, shaping and direction as they come out rather than as they
 * were asked for. They need Cairo to be loaded before they run, since nothing here loads it.
 */
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "core/fonts/app_fonts.h"
#include "core/theme/app_typography.h"

TEST(AppTypography, HasFifteenRolesWithTheirSizeWeightAndLineHeightAndNoColour)
{
    const TextTheme t = AppTypography::textTheme();
    const struct
    {
        const char *role;
        TextStyle style;
        int size, weight;
        qreal lineHeight;
    } cases[] = {
        { "display large", t.displayLarge, 32, 700, 1.2 },
        { "display medium", t.displayMedium, 28, 700, 1.2 },
        { "display small", t.displaySmall, 24, 700, 1.2 },
        { "headline large", t.headlineLarge, 24, 600, 1.2 },
        { "headline medium", t.headlineMedium, 20, 600, 1.2 },
        { "headline small", t.headlineSmall, 18, 600, 1.2 },
        { "title large", t.titleLarge, 18, 500, 1.5 },
        { "title medium", t.titleMedium, 16, 500, 1.5 },
        { "title small", t.titleSmall, 14, 500, 1.5 },
        { "body large", t.bodyLarge, 16, 400, 1.5 },
        { "body medium", t.bodyMedium, 14, 400, 1.5 },
        { "body small", t.bodySmall, 12, 400, 1.5 },
        { "label large", t.labelLarge, 14, 500, 1.2 },
        { "label medium", t.labelMedium, 12, 500, 1.2 },
        { "label small", t.labelSmall, 11, 400, 1.2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        EXPECT_EQ(c.style.size, c.size);
        EXPECT_EQ(c.style.weight, c.weight);
        EXPECT_DOUBLE_EQ(c.style.lineHeight, c.lineHeight);
        EXPECT_FALSE(c.style.color.has_value());
        // QFontInfo describes the font Qt found, while QFont only repeats the request. If Cairo
        // were not loaded, the family here would be that of a substitute, and a size set in points
        // instead of pixels would show up in pixelSize().
        const QFontInfo info(c.style.font());
        EXPECT_EQ(info.family(), AppFonts::cairo);
        EXPECT_EQ(info.pixelSize(), c.size);
    }
}

TEST(AppTypography, AccessorsGiveTheSameStylesAsTheTextTheme)
{
    const TextTheme t = AppTypography::textTheme();
    // One accessor is sampled from each of the five groups: display, headline, title, body and
    // label.
    EXPECT_EQ(AppTypography::displayLargeStyle(), t.displayLarge);
    EXPECT_EQ(AppTypography::headlineMediumStyle(), t.headlineMedium);
    EXPECT_EQ(AppTypography::titleSmallStyle(), t.titleSmall);
    EXPECT_EQ(AppTypography::bodySmallStyle(), t.bodySmall);
    EXPECT_EQ(AppTypography::labelSmallStyle(), t.labelSmall);
}

// Both scripts come from the bundled Cairo file itself, never from a fallback font, so a mixed
// line keeps one family, size and weight.
TEST(AppTypography, ArabicAndEnglishTextRenderInCairoAtTheSameSizeAndWeight)
{
    const TextStyle style = AppTypography::titleMediumStyle();
    QTextLayout layout(QStringLiteral("مرحباً بك Welcome"), style.font());
    // A QTextLayout holds no glyphs until a line is created between beginLayout() and endLayout(),
    // so glyphRuns() would be empty without these three calls.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // With no runs the loop below would check nothing and the test would pass, so an empty list
    // has to stop it here.
    ASSERT_FALSE(runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        EXPECT_EQ(run.rawFont().familyName(), AppFonts::cairo);
        EXPECT_DOUBLE_EQ(run.rawFont().pixelSize(), style.size);
        EXPECT_EQ(run.rawFont().weight(), style.weight);
    }
}

TEST(AppTypography, ArabicIsShapedAndRunsRightToLeft)
{
    const QFont font = AppTypography::bodyMediumStyle().font();
    const auto glyphsOf = [&](const QString &text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // value(0) gives an empty run when nothing was laid out, so the size checks below fail in
        // the normal way instead of an index going out of range.
        return layout.glyphRuns().value(0).glyphIndexes();
    };
    // The same letter takes its joined form in the middle of a word.
    const QList<quint32> alone = glyphsOf(QStringLiteral("ب"));
    const QList<quint32> joined = glyphsOf(QStringLiteral("ببب"));
    ASSERT_EQ(alone.size(), 1);
    ASSERT_EQ(joined.size(), 3);
    // Index 1 is the middle letter of the three whether glyphs are listed from the left or from
    // the right, so the comparison doesn't depend on their order.
    EXPECT_NE(joined.at(1), alone.at(0));

    QTextLayout layout(QStringLiteral("طلاب"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // Position 0 is before the first of the four letters and position 4 is after the last. In
    // right-to-left text the start lies further right, so its x is the larger one. Only the two
    // ends are compared, so letters drawn as one ligature in between make no difference.
    EXPECT_GT(line.cursorToX(0), line.cursorToX(4));
}
