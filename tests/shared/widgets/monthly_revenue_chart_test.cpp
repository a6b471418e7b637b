/*
 * Checks the revenue chart in two layers. The scale functions are called on plain numbers, without
 * a widget: top of the axis, distance between grid lines, label texts, tooltip amounts and
 * horizontal range. The chart itself is then built from a list of month maps, shown, and read back
 * through its canvas, whose axes and labels must agree with those functions. A month's place in
 * the list is its x value, its label's position and its tooltip index.
 */
#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

#include "core/theme/theme_manager.h"
#include "shared/widgets/chart_canvas.h"
#include "shared/widgets/monthly_revenue_chart.h"
#include "widget_test_support.h"

namespace {

class MonthlyRevenueChartTest : public WidgetTest
{
};

QStringList texts(const QList<ChartCanvas::Label> &labels)
{
    QStringList out;
    for (const ChartCanvas::Label &label : labels)
        out.append(label.text);
    return out;
}

// One entry as the chart reads it. The revenue stays a QVariant because its type, whole number or
// double, may matter to how it is written.
QVariantMap month(const QString &name, const QVariant &revenue)
{
    return { { QStringLiteral("month"), name }, { QStringLiteral("revenue"), revenue } };
}

} // namespace

TEST(RevenueChartScale, RangeIntervalAndLeftLabels)
{
    // The top is the largest revenue plus a fifth, 5000 giving 6000, and falls back to 10000 when
    // nothing is above zero. Five steps make six labels, the one at zero empty. Amounts are cut,
    // not rounded: steps of 1200 give 1200, 2400, 3600, 4800 and 6000, written 1k, 2k, 3k, 4k and
    // 6k, which is why 5k is missing.
    const struct
    {
        const char *name;
        QList<double> revenues;
        double maxY;
        QStringList labels;
    } cases[] = {
        { "0, 0, 5000", { 0, 0, 5000 }, 6000, { "", "1k", "2k", "3k", "4k", "6k" } },
        { "all 0", { 0, 0, 0 }, 10000, { "", "2k", "4k", "6k", "8k", "10k" } },
        { "no entries", {}, 10000, { "", "2k", "4k", "6k", "8k", "10k" } },
        { "only losses", { -50, -10 }, 10000, { "", "2k", "4k", "6k", "8k", "10k" } },
        { "below a thousand", { 500 }, 600, { "", "120", "240", "360", "480", "600" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double maxY = RevenueChartScale::maxY(c.revenues);
        EXPECT_DOUBLE_EQ(maxY, c.maxY);
        EXPECT_DOUBLE_EQ(RevenueChartScale::interval(maxY), c.maxY / 5);
        EXPECT_EQ(RevenueChartScale::leftLabels(maxY), c.labels);
    }
    // The second argument is the number of decimals, none by default. 999.9 stays below the
    // thousand and is cut to 999; rounding would show 1000 without its "k".
    EXPECT_EQ(RevenueChartScale::leftLabel(2400), QStringLiteral("2k"));
    EXPECT_EQ(RevenueChartScale::leftLabel(2400, 1), QStringLiteral("2.4k"));
    EXPECT_EQ(RevenueChartScale::leftLabel(1440, 2), QStringLiteral("1.44k"));
    EXPECT_EQ(RevenueChartScale::leftLabel(999.9), QStringLiteral("999"));
}

// Small ranges used to write "1k" on three lines at once (1080, 1440 and 1800 all cut to 1k).
TEST(RevenueChartScale, EveryGridLineHasALabelOfItsOwnInRisingOrder)
{
    // Decimals are added when whole numbers would repeat: for 1500 the top is 1800 and the lines
    // are 360, 720, 1080, 1440 and 1800, so one decimal gives 1k, 1.4k and 1.8k, with 1.0k written
    // as 1k. For 1000 the lines end 960, 1200 and whole numbers are enough. Rows with an empty
    // list are checked for rising order alone.
    const struct
    {
        double largest;
        QStringList labels;
    } cases[] = {
        { 1500, { "", "360", "720", "1k", "1.4k", "1.8k" } },
        { 2, { "", "0.4", "0.9", "1.4", "1.9", "2.4" } },
        { 1000, { "", "240", "480", "720", "960", "1k" } },
        { 2500, { "", "600", "1.2k", "1.8k", "2.4k", "3k" } },
        { 1400.6, { "", "336", "672", "1k", "1.3k", "1.6k" } },
        { 7, {} },
        { 50, {} },
        { 833, {} },
        { 900, {} },
        { 1250, {} },
        { 1700, {} },
        { 4100, {} },
        { 8000, {} },
        { 12345, {} },
        { 99999, {} },
        { 250000, {} },
        { 1234567, {} },
        { 0.01, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.largest);
        const QStringList labels = RevenueChartScale::leftLabels(RevenueChartScale::maxY({ c.largest }));
        ASSERT_EQ(labels.size(), 6);
        EXPECT_EQ(labels.first(), QString());
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(labels, c.labels);
        }
        // Starting from zero also rejects a first line written as "0". The smallest case needs
        // this: 0.01 gives steps of 0.0024, which two decimals would cut to 0.
        double previous = 0;
        for (int k = 1; k < labels.size(); ++k) {
            QString text = labels.at(k);
            const bool thousands = text.endsWith(u'k');
            if (thousands)
                text.chop(1);
            bool ok = false;
            // Texts are compared as amounts, since "1k" must count as more than "960".
            const double value = text.toDouble(&ok) * (thousands ? 1000 : 1);
            ASSERT_TRUE(ok) << labels.at(k).toStdString();
            EXPECT_GT(value, previous) << labels.join(u' ').toStdString();
            previous = value;
        }
    }
}

TEST(RevenueChartScale, TooltipAmounts)
{
    // From 1000 on the amount is divided by a thousand and given one decimal. Below that the
    // variant's type shows: the double 750.0 keeps its decimal, the integer 750 has none.
    const struct
    {
        QVariant revenue;
        const char *text;
    } cases[] = {
        { 12500.0, "12.5 ألف ج" },
        { 1000.0, "1.0 ألف ج" },
        { 999.5, "999.5 ج" },
        { 750.0, "750.0 ج" },
        { 750, "750 ج" },
        { 0.0, "0.0 ج" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RevenueChartScale::tooltipAmount(c.revenue), QString::fromUtf8(c.text));
    }
}

TEST(RevenueChartScale, TheHorizontalRangeAlwaysRunsForwards)
{
    // Points stand at 0 to count - 1, so six months span 0 to 5. One month or none would give a
    // range of no width or one running backwards, so both get half a unit on either side of zero.
    EXPECT_EQ(RevenueChartScale::xRange(6), (QPair<double, double> { 0, 5 }));
    EXPECT_EQ(RevenueChartScale::xRange(2), (QPair<double, double> { 0, 1 }));
    EXPECT_EQ(RevenueChartScale::xRange(1), (QPair<double, double> { -0.5, 0.5 }));
    EXPECT_EQ(RevenueChartScale::xRange(0), (QPair<double, double> { -0.5, 0.5 }));
}

TEST_F(MonthlyRevenueChartTest, DrawsOnePointPerMonthWithShortMonthLabels)
{
    // Month names are cut to their first three letters, and "ab" shows that a shorter one stays
    // whole. The largest revenue, 5000, gives the top of 6000 and ticks of 1200; four months give
    // the range 0 to 3.
    MonthlyRevenueChart chart({ month(QStringLiteral("يناير"), 0.0), month(QStringLiteral("فبراير"), 0.0),
        month(QStringLiteral("مايو"), 5000.0), month(QStringLiteral("ab"), 1200.0) });
    showAt(chart, { 600, 300 });
    ChartCanvas *canvas = chart.canvas();
    EXPECT_EQ(chart.title(), QStringLiteral("الإيرادات الشهرية"));
    EXPECT_EQ(texts(canvas->bottomLabels()),
        (QStringList {
            QStringLiteral("ينا"), QStringLiteral("فبر"), QStringLiteral("ماي"), QStringLiteral("ab") }));
    EXPECT_EQ(texts(canvas->leftLabels()), (QStringList { "", "1k", "2k", "3k", "4k", "6k" }));
    EXPECT_DOUBLE_EQ(canvas->axisY()->max(), 6000);
    EXPECT_DOUBLE_EQ(canvas->axisY()->tickInterval(), 1200);
    EXPECT_DOUBLE_EQ(canvas->axisX()->min(), 0);
    EXPECT_DOUBLE_EQ(canvas->axisX()->max(), 3);
    auto *dots = canvas->chart()->findChild<QScatterSeries *>();
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->count(), 4);
    EXPECT_EQ(dots->at(2), QPointF(2, 5000));

    EXPECT_TRUE(chart.tooltipHtml(2).contains(QStringLiteral("5.0 ألف ج")));
    EXPECT_TRUE(chart.tooltipHtml(2).contains(QStringLiteral("مايو")));
}

// An empty list used to give a horizontal range that ended before it started; it now draws the
// empty axes.
TEST_F(MonthlyRevenueChartTest, AnEmptyListDrawsEmptyAxes)
{
    MonthlyRevenueChart chart({});
    showAt(chart, { 600, 300 });
    ChartCanvas *canvas = chart.canvas();
    EXPECT_LT(canvas->axisX()->min(), canvas->axisX()->max());
    EXPECT_DOUBLE_EQ(canvas->axisY()->max(), 10000);
    EXPECT_TRUE(canvas->bottomLabels().isEmpty());
    // The series exists even with no points, so code that looks it up need not handle a missing
    // one. An index past the data gives an empty tooltip.
    EXPECT_EQ(canvas->chart()->findChild<QScatterSeries *>()->count(), 0);
    EXPECT_EQ(chart.tooltipHtml(0), QString());
}

// The last month stands at the right end of the plot; its label used to run past the chart.
TEST_F(MonthlyRevenueChartTest, EveryMonthLabelStaysInsideTheChartUnderItsPoint)
{
    const struct
    {
        const char *language;
        QStringList months;
    } cases[] = {
        { "ar", { "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر" } },
        { "en", { "July", "August", "September", "October", "November", "December" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set on the shared theme manager before the chart is made, so that the
        // chart is built for it.
        ThemeManager::instance().apply(ThemeMode::light, QString::fromLatin1(c.language));
        QList<QVariantMap> data;
        for (int i = 0; i < c.months.size(); ++i)
            data.append(month(c.months.at(i), 900.0 * (i + 1)));
        MonthlyRevenueChart chart(data);
        showAt(chart, { 380, 300 });
        ChartCanvas *canvas = chart.canvas();
        const QRectF inside = canvas->rect();
        ASSERT_EQ(canvas->bottomLabels().size(), 6);
        for (const ChartCanvas::Label &label : canvas->bottomLabels()) {
            SCOPED_TRACE(label.text.toStdString());
            const QRectF drawn = canvas->bottomLabelRect(label);
            EXPECT_TRUE(inside.contains(drawn))
                << drawn.left() << ".." << drawn.right() << " in " << inside.width();
            // The label's axis position is turned into widget pixels and compared with the middle
            // of its drawn rectangle. Staying inside the chart must therefore not be bought by
            // pushing the last label away from its point; one pixel is left for rounding.
            EXPECT_NEAR(drawn.center().x(), canvas->toWidget(label.at, 0).x(), 1.0);
        }
        expectNothingClipped(&chart);
        const QString file = testOutputDir(QStringLiteral("widgets"))
            + QStringLiteral("/monthly_revenue_chart_") + QString::fromLatin1(c.language)
            + QStringLiteral(".png");
        EXPECT_TRUE(chart.grab().save(file)) << qPrintable(file);
    }
}
