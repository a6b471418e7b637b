#include "reports_screen_fixture.h"

namespace {

using ReportsScreensRender = ReportsScreensTest;

} // namespace

// Written into the test-output folder "reports": the reports screen with a generated general
// report, 1440 and 390 wide.
TEST_F(ReportsScreensRender, AGeneratedGeneralReport)
{
    seedCentre();
    addMark("a1", "present");
    addMark("a2", "absent");
    openReports(1440, 900);
    click("quickReportMonth");
    ASSERT_TRUE(generated("general"));
    settle(100);
    EXPECT_EQ(renderAll("reports", "reports_general_1440").size(), 4);
    resize(390, 900);
    settle(100);
    EXPECT_EQ(renderAll("reports", "reports_general_390").size(), 4);
}

// The financial insights with the month's figures, the trend and both rankings.
TEST_F(ReportsScreensRender, TheFinancialInsights)
{
    seedCentre();
    GroupsLocalSource().saveGroups({});
    revenueReply = QJsonObject { { "expected_revenue", 48000 }, { "actual_revenue", 35250.5 },
        { "collection_rate", 73.4 }, { "overdue_amount", 12749.5 },
        { "groups",
            QJsonArray { QJsonObject {
                { "course_name", "Math" }, { "expected_revenue", 18000 }, { "student_count", 24 } } } } };
    addMark("a1", "present");
    openFinance(1440, 900);
    ASSERT_EQ(financeView()->bloc().state().status, ReportsStatus::success);
    EXPECT_EQ(renderAll("reports", "financial_insights_1440").size(), 4);
    resize(390, 900);
    settle(100);
    EXPECT_EQ(renderAll("reports", "financial_insights_390").size(), 4);
}
