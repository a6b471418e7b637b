/*
 * Checks the ring chart of students per stage with its legend. Two series lie behind it: the
 * normal ring, and a grown one in which the touched slice appears larger. The tests emit the grown
 * ring's hover signal themselves and then look at both rings, since a touched slice shows its
 * label in one and hides it in the other.
 */
#include <QPieSeries>
#include <QPieSlice>

#include "shared/widgets/student_distribution_chart.h"
#include "widget_test_support.h"

namespace {

class StudentDistributionChartTest : public WidgetTest
{
};

// Builds one row in the shape the chart takes its data in; the key names are part of that
// contract.
QVariantMap stage(const QString &name, int count, double percentage)
{
    return { { QStringLiteral("stage"), name }, { QStringLiteral("count"), count },
        { QStringLiteral("percentage"), percentage } };
}

// Five stages, one more than there are colours, and the last without students, so this one list
// covers both the repeated colour and the empty slice.
QList<QVariantMap> fiveStages()
{
    return { stage(QStringLiteral("الابتدائية"), 40, 40), stage(QStringLiteral("الإعدادية"), 33, 33.3),
        stage(QStringLiteral("الثانوية"), 20, 20), stage(QStringLiteral("الجامعة"), 7, 6.7),
        stage(QStringLiteral("أخرى"), 0, 0) };
}

} // namespace

TEST(DistributionChartScale, SliceTextsAndColours)
{
    EXPECT_EQ(DistributionChartScale::sliceText(33.3), QStringLiteral("33%"));
    EXPECT_EQ(DistributionChartScale::sliceText(66.7), QStringLiteral("67%"));
    EXPECT_EQ(DistributionChartScale::sliceText(0), QStringLiteral("0%"));
    const QColor expected[]
        = { QColor(0x3B82F6), QColor(0x8B5CF6), QColor(0x22C55E), QColor(0xF59E0B), QColor(0x3B82F6) };
    // Four colours are used in turn: index 4 starts over with the colour of index 0.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DistributionChartScale::sliceColor(i), expected[i]);
    }
    // The text colour depends on the slice: black on the fourth colour, white on the third.
    EXPECT_EQ(DistributionChartScale::sliceTextColor(3), QColor(Qt::black));
    EXPECT_EQ(DistributionChartScale::sliceTextColor(2), QColor(Qt::white));
}

TEST_F(StudentDistributionChartTest, OneSliceAndOneLegendRowPerStage)
{
    StudentDistributionChart chart(fiveStages());
    showAt(chart, { 520, 260 });
    const QList<QPieSlice *> slices = chart.ringSeries()->slices();
    ASSERT_EQ(slices.size(), 5);
    EXPECT_EQ(chart.legendRowCount(), 5);
    // The label is the rounded percentage from the data, 33.3 giving "33%".
    EXPECT_EQ(slices.at(1)->label(), QStringLiteral("33%"));
    EXPECT_EQ(slices.at(4)->color(), QColor(0x3B82F6));
    // A stage with no students has no visible slice but keeps its legend row.
    EXPECT_FALSE(slices.at(4)->isLabelVisible());
    EXPECT_DOUBLE_EQ(slices.at(4)->percentage(), 0);
    EXPECT_NE(chart.findChild<QWidget *>(QStringLiteral("legendRow4")), nullptr);
}

TEST_F(StudentDistributionChartTest, TheSliceUnderThePointerGrowsAndStaysTouchedAcrossNewData)
{
    StudentDistributionChart chart(fiveStages());
    showAt(chart, { 520, 260 });
    QPieSeries *grown = chart.grownRingSeries();
    EXPECT_EQ(chart.touchedIndex(), -1);

    // Stands for the pointer moving onto the third slice; true means entering and false, further
    // down, leaving.
    emit grown->hovered(grown->slices().at(2), true);
    EXPECT_EQ(chart.touchedIndex(), 2);
    EXPECT_EQ(grown->slices().at(2)->color(), QColor(0x22C55E));
    EXPECT_TRUE(grown->slices().at(2)->isLabelVisible());
    EXPECT_EQ(grown->slices().at(2)->labelFont().pixelSize(), 14);
    // The normal ring hides this label so that the text is not drawn twice, while its untouched
    // slices keep theirs in the smaller font of 12 pixels instead of 14.
    EXPECT_FALSE(chart.ringSeries()->slices().at(2)->isLabelVisible());
    EXPECT_EQ(chart.ringSeries()->slices().at(1)->labelFont().pixelSize(), 12);

    // New data arriving under a resting pointer must not drop the touch. The slices are fetched
    // again afterwards, because those from before the call may no longer exist.
    chart.setData(fiveStages());
    EXPECT_EQ(chart.touchedIndex(), 2);

    emit grown->hovered(grown->slices().at(2), false);
    EXPECT_EQ(chart.touchedIndex(), -1);
}

// With no rows the chart must still be built and shown without failing, keeping its title but no
// slice and no legend row.
TEST_F(StudentDistributionChartTest, AnEmptyListShowsOnlyTheTitle)
{
    StudentDistributionChart chart({});
    showAt(chart, { 520, 260 });
    EXPECT_EQ(chart.title(), QStringLiteral("توزيع الطلاب حسب المرحلة"));
    EXPECT_TRUE(chart.ringSeries()->slices().isEmpty());
    EXPECT_EQ(chart.legendRowCount(), 0);
}
