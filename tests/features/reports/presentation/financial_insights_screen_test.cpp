/*
 * Checks the financial insights screen at two levels. The static helpers are called directly for
 * their rounding, thresholds and limits, with no screen or backend. The screen tests then set
 * `revenueReply`, and seed the centre where needed, before opening the page, because opening it
 * signs in, writes the seed and loads the figures. What is read back are the labels, arc and bars
 * a user would see.
 */
#include "features/reports/presentation/financial_dashboard_view.h"

#include "features/reports/presentation/revenue_arc.h"
#include "features/reports/presentation/revenue_trend_card.h"
#include "reports_screen_fixture.h"

namespace {

using FinancialInsightsTest = ReportsScreensTest;

// Hidden bars are left out, and the order is that of `findChildren`, which the callers rely on to
// find the current month last.
QList<int> barHeightsShown(const QWidget *view)
{
    QList<int> heights;
    for (QFrame *bar : view->findChildren<QFrame *>("trendBar")) {
        if (bar->isVisible())
            heights << bar->height();
    }
    return heights;
}

} // namespace

TEST(FinancialFiguresTest, AmountsInShort)
{
    // The unit is chosen before rounding: 999999 is still below a million, so 999.999 rounds to
    // "1000.0K", and 999.6 is below a thousand, so it becomes "1000" without a K.
    const struct
    {
        double amount;
        const char *text;
    } cases[] = { { 999999, "1000.0K" }, { 1000000, "1.0M" }, { 999.6, "1000" }, { 2500, "2.5K" }, { 0, "0" },
        { 2345678, "2.3M" } };
    for (const auto &c : cases)
        EXPECT_EQ(FinancialDashboardView::_formatNumber(c.amount), c.text) << c.amount;
}

TEST(FinancialFiguresTest, TheArcAndTheRateColours)
{
    EXPECT_EQ(RevenueArc::progressOf(0, 500), 0.0) << "no expected revenue, an empty arc";
    EXPECT_EQ(RevenueArc::progressOf(1000, 1500), 1.0) << "above the expected, a full arc and no more";
    EXPECT_EQ(RevenueArc::progressOf(1000, 250), 0.25);
    // Both limits belong to the better colour: exactly 80 and exactly 50 pass, while 49.9 drops to
    // the last one.
    EXPECT_EQ(FinancialDashboardView::collectionRateColor(80), QColor("#10B981"));
    EXPECT_EQ(FinancialDashboardView::collectionRateColor(50), QColor("#F59E0B"));
    EXPECT_EQ(FinancialDashboardView::collectionRateColor(49.9), QColor("#EF4444"));
    EXPECT_EQ(RevenueTrendCard::barHeights({ 0, 0, 0 }, 120), (QList<int> { 10, 10, 10 }));
    // Heights scale to the largest value: 500 of 1000 gives 60 of 120, while 1 would give 0.12 and
    // is raised to the least height, 10.
    EXPECT_EQ(RevenueTrendCard::barHeights({ 1, 1000, 500 }, 120), (QList<int> { 10, 120, 60 }));
}

TEST_F(FinancialInsightsTest, ShowsTheMonthsMoneyAndTheCentre)
{
    seedCentre();
    // The rate of 80 contradicts the zero amounts on purpose: the label repeats the server's rate,
    // while the arc is worked out from the amounts.
    revenueReply = QJsonObject { { "expected_revenue", 0 }, { "actual_revenue", 0 },
        { "collection_rate", 80 }, { "overdue_amount", 1500000 }, { "groups", QJsonArray {} } };
    openFinance();
    FinancialDashboardView *view = financeView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(find<RevenueArc>("revenueArc")->progress(), 0.0) << "no expected revenue, whatever the rate";
    EXPECT_EQ(text("collectionRateText"), "80.0%");
    EXPECT_EQ(text("overdueAmountValue"), "1.5M جنيه");
    EXPECT_EQ(text("financePeriod"), "تحليل شامل للأداء المالي • 1/2026");
    EXPECT_EQ(find<StatCard>("statStudents")->value(), "2");
    // Only January has revenue: the other months stand at the least bar.
    const QList<int> bars = barHeightsShown(view);
    // Stops the test here on a wrong count, since `last()` must not be called on an empty list.
    ASSERT_EQ(bars.size(), 6);
    EXPECT_EQ(bars.mid(0, 5), (QList<int> { 10, 10, 10, 10, 10 }));
    EXPECT_GT(bars.last(), 10);
    EXPECT_NE(shown("rankingEmpty"), nullptr) << "no subjects in the revenue report";
}

TEST_F(FinancialInsightsTest, SixMonthsAtZeroGiveTheLeastBars)
{
    // The centre is not seeded, so there are no cached payments. The default reply does carry
    // revenue, which shows that the bars do not come from it. The parentheses in `QList<int>(6,
    // 10)` mean six tens; braces would mean the two values 6 and 10.
    openFinance();
    EXPECT_EQ(barHeightsShown(financeView()), (QList<int>(6, 10)));
}

TEST_F(FinancialInsightsTest, AFailureShowsItsTextAndTheRetryLoadsAgain)
{
    // A string where a list is expected makes the load fail, and the error text has to name the
    // field.
    revenueReply = QJsonObject { { "groups", "none" } };
    openFinance();
    ASSERT_EQ(financeView()->bloc().state().status, ReportsStatus::failure);
    EXPECT_TRUE(text("financeErrorText").contains("groups")) << text("financeErrorText").toStdString();

    // The fake procedure reads `revenueReply` at each call, so the new value must be in place
    // before the retry is clicked.
    revenueReply
        = QJsonObject { { "expected_revenue", 1000 }, { "actual_revenue", 400 }, { "collection_rate", 40 } };
    click("financeRetryButton");
    ASSERT_TRUE(drive([&] {
        return shownFinanceView() && shownFinanceView()->bloc().state().status == ReportsStatus::success;
    }));
    settle(50);
    EXPECT_EQ(find<RevenueArc>("revenueArc")->progress(), 0.4);
    EXPECT_EQ(text("collectionRateText"), "40.0%");
    // One call from opening the page and one from the retry.
    EXPECT_EQ(revenueCalls, 2);
}
