#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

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

QVariantMap month(const QString &name, const QVariant &revenue)
{
    return {{QStringLiteral("month"), name}, {QStringLiteral("revenue"), revenue}};
}

} // namespace

TEST(RevenueChartScale, RangeIntervalAndLeftLabels)
{
    const struct { const char *name; QList<double> revenues; double maxY; QStringList labels; } cases[] = {
        {"0, 0, 5000", {0, 0, 5000}, 6000, {"", "1k", "2k", "3k", "4k", "6k"}},
        {"all 0", {0, 0, 0}, 10000, {"", "2k", "4k", "6k", "8k", "10k"}},
        {"no entries", {}, 10000, {"", "2k", "4k", "6k", "8k", "10k"}},
        {"only losses", {-50, -10}, 10000, {"", "2k", "4k", "6k", "8k", "10k"}},
        {"below a thousand", {500}, 600, {"", "120", "240", "360", "480", "600"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double maxY = RevenueChartScale::maxY(c.revenues);
        EXPECT_DOUBLE_EQ(maxY, c.maxY);
        EXPECT_DOUBLE_EQ(RevenueChartScale::interval(maxY), c.maxY / 5);
        QStringList labels;
        for (int k = 0; k <= 5; ++k)
            labels.append(RevenueChartScale::leftLabel(maxY * k / 5));
        EXPECT_EQ(labels, c.labels);
    }
    EXPECT_EQ(RevenueChartScale::leftLabel(2400), QStringLiteral("2k"));
    EXPECT_EQ(RevenueChartScale::leftLabel(999.9), QStringLiteral("999"));
}

TEST(RevenueChartScale, TooltipAmounts)
{
    const struct { QVariant revenue; const char *text; } cases[] = {
        {12500.0, "12.5 ألف ج"},
        {1000.0, "1.0 ألف ج"},
        {999.5, "999.5 ج"},
        {750.0, "750.0 ج"},
        {750, "750 ج"},
        {0.0, "0.0 ج"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RevenueChartScale::tooltipAmount(c.revenue), QString::fromUtf8(c.text));
    }
}

TEST(RevenueChartScale, TheHorizontalRangeAlwaysRunsForwards)
{
    EXPECT_EQ(RevenueChartScale::xRange(6), (QPair<double, double>{0, 5}));
    EXPECT_EQ(RevenueChartScale::xRange(2), (QPair<double, double>{0, 1}));
    EXPECT_EQ(RevenueChartScale::xRange(1), (QPair<double, double>{-0.5, 0.5}));
    EXPECT_EQ(RevenueChartScale::xRange(0), (QPair<double, double>{-0.5, 0.5}));
}

TEST_F(MonthlyRevenueChartTest, DrawsOnePointPerMonthWithShortMonthLabels)
{
    MonthlyRevenueChart chart({month(QStringLiteral("يناير"), 0.0), month(QStringLiteral("فبراير"), 0.0),
                               month(QStringLiteral("مايو"), 5000.0), month(QStringLiteral("ab"), 1200.0)});
    showAt(chart, {600, 300});
    ChartCanvas *canvas = chart.canvas();
    EXPECT_EQ(chart.title(), QStringLiteral("الإيرادات الشهرية"));
    EXPECT_EQ(texts(canvas->bottomLabels()),
              (QStringList{QStringLiteral("ينا"), QStringLiteral("فبر"), QStringLiteral("ماي"), QStringLiteral("ab")}));
    EXPECT_EQ(texts(canvas->leftLabels()), (QStringList{"", "1k", "2k", "3k", "4k", "6k"}));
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
    showAt(chart, {600, 300});
    ChartCanvas *canvas = chart.canvas();
    EXPECT_LT(canvas->axisX()->min(), canvas->axisX()->max());
    EXPECT_DOUBLE_EQ(canvas->axisY()->max(), 10000);
    EXPECT_TRUE(canvas->bottomLabels().isEmpty());
    EXPECT_EQ(canvas->chart()->findChild<QScatterSeries *>()->count(), 0);
    EXPECT_EQ(chart.tooltipHtml(0), QString());
}
