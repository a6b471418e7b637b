/*
 * Checks the attendance chart from its arithmetic up to the drawn bars. The scale and label tests
 * are plain calls on values, while the widget tests build a chart from day maps and pass it
 * through showAt, so that geometry is read only after resizing and event processing. The widget
 * cases then compare the canvas's axis and labels with figures the scale table also expects.
 */
#include <QSet>
#include <QValueAxis>

#include "shared/widgets/chart_canvas.h"
#include "shared/widgets/weekly_attendance_chart.h"
#include "widget_test_support.h"

namespace {

class WeeklyAttendanceChartTest : public WidgetTest
{
};

QVariantMap day(const QString &name, int present, int absent)
{
    return { { QStringLiteral("day"), name }, { QStringLiteral("present"), present },
        { QStringLiteral("absent"), absent } };
}

} // namespace

// Rows with a non-zero largest count match that count plus a fifth, rounded up: 7 gives 8.4 and so
// 9, while 5 gives exactly 6 and gains nothing. Labels stop at the last multiple of the interval
// within the range: for 34 and 7 that is 28, since 35 would lie above the axis.
TEST(AttendanceChartScale, RangeAndInterval)
{
    const struct
    {
        const char *name;
        QList<int> counts;
        int maxY, interval;
        QList<int> labels;
    } cases[] = {
        { "all zero", { 0, 0, 0, 0 }, 10, 2, { 0, 2, 4, 6, 8, 10 } },
        { "no entries", {}, 10, 2, { 0, 2, 4, 6, 8, 10 } },
        { "largest 7", { 3, 7, 1 }, 9, 2, { 0, 2, 4, 6, 8 } },
        { "largest 5 is exactly 6", { 5 }, 6, 2, { 0, 2, 4, 6 } },
        { "largest 28", { 28, 2 }, 34, 7, { 0, 7, 14, 21, 28 } },
        { "largest 1", { 1 }, 2, 1, { 0, 1, 2 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int maxY = AttendanceChartScale::maxY(c.counts);
        EXPECT_EQ(maxY, c.maxY);
        EXPECT_EQ(AttendanceChartScale::interval(maxY), c.interval);
        EXPECT_EQ(AttendanceChartScale::leftLabelValues(maxY, c.interval), c.labels);
    }
}

TEST(AttendanceChartScale, TooltipCounts)
{
    EXPECT_EQ(AttendanceChartScale::tooltipCount(true, 12), QStringLiteral("حاضر: 12"));
    EXPECT_EQ(AttendanceChartScale::tooltipCount(false, 3), QStringLiteral("غائب: 3"));
}

// The second index of barRect and tooltipHtml picks the series: 0 is present, 1 is absent.
TEST_F(WeeklyAttendanceChartTest, DrawsAPresentAndAnAbsentBarPerDay)
{
    WeeklyAttendanceChart chart({ day(QStringLiteral("السبت"), 7, 2), day(QStringLiteral("---"), 0, 0) });
    showAt(chart, { 600, 300 });
    ChartCanvas *canvas = chart.canvas();
    EXPECT_EQ(canvas->bottomLabels().at(0).text, QStringLiteral("سبت"));
    EXPECT_EQ(canvas->bottomLabels().at(1).text, QStringLiteral("---"));
    EXPECT_DOUBLE_EQ(canvas->axisY()->max(), 9);

    const QRectF present = chart.barRect(0, 0);
    const QRectF absent = chart.barRect(0, 1);
    EXPECT_DOUBLE_EQ(present.width(), 12);
    EXPECT_LT(present.right(), absent.left());
    // Heights are compared as a ratio, 7 to 2, so the check does not depend on the plot's pixel
    // height.
    EXPECT_NEAR(present.height() / absent.height(), 7.0 / 2.0, 0.05);
    EXPECT_DOUBLE_EQ(chart.barRect(1, 0).height(), 0);

    EXPECT_TRUE(chart.tooltipHtml(0, 0).contains(QStringLiteral("حاضر: 7")));
    EXPECT_TRUE(chart.tooltipHtml(0, 1).contains(QStringLiteral("غائب: 2")));
    EXPECT_TRUE(chart.tooltipHtml(0, 1).contains(QStringLiteral("السبت")));
}

TEST(ChartText, EveryDayOfTheWeekKeepsALabelOfItsOwn)
{
    // Arabic names lose their article before being cut to three letters. "الى" stays whole, as
    // only one letter would be left without the article.
    const struct
    {
        const char *day, *label;
    } cases[] = {
        { "السبت", "سبت" },
        { "الأحد", "أحد" },
        { "الإثنين", "إثن" },
        { "الاثنين", "اثن" },
        { "الثلاثاء", "ثلا" },
        { "الأربعاء", "أرب" },
        { "الخميس", "خمي" },
        { "الجمعة", "جمع" },
        { "Sunday", "Sun" },
        { "Wednesday", "Wed" },
        { "---", "---" },
        { "الى", "الى" },
        { "", "" },
    };
    QSet<QString> labels;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(ChartText::shortLabel(QString::fromUtf8(c.day)), QString::fromUtf8(c.label));
    }
    // Monday appears in one spelling only, because its two spellings give different labels and
    // would make the set eight.
    for (const QString &day : { "السبت", "الأحد", "الإثنين", "الثلاثاء", "الأربعاء", "الخميس", "الجمعة" })
        labels.insert(ChartText::shortLabel(day));
    EXPECT_EQ(labels.size(), 7) << "two days share a label under their bars";
}

TEST_F(WeeklyAttendanceChartTest, AnEmptyListGivesTheDefaultRangeAndNoBars)
{
    WeeklyAttendanceChart chart({});
    showAt(chart, { 600, 300 });
    EXPECT_DOUBLE_EQ(chart.canvas()->axisY()->max(), 10);
    EXPECT_DOUBLE_EQ(chart.canvas()->axisY()->tickInterval(), 2);
    EXPECT_EQ(chart.canvas()->leftLabels().size(), 6);
    EXPECT_TRUE(chart.canvas()->bottomLabels().isEmpty());
    // Index 0 is already past the end of an empty list, and the answer is a null rectangle.
    EXPECT_TRUE(chart.barRect(0, 0).isNull());
}
