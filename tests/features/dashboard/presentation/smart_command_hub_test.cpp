#include "features/dashboard/presentation/smart_command_hub_widget.h"

#include "dashboard_views_fixture.h"

namespace {

using CommandHubTest = DashboardViewsTest;

} // namespace

TEST_F(CommandHubTest, AManagerSeesTheForecastAndTheAuditLogOthersThePulseAndTwoReports)
{
    const struct
    {
        const char *role;
        const char *centre;
        bool manager;
    } cases[] = { { "owner", "c1", true }, { "manager", "c2", true }, { "reception", "c3", false },
        { "teacher", "c4", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        signIn(c.role, c.centre);
        auto *hub = place(new SmartCommandHubWidget(*center, {}), 420);
        hub->setData(pulseOf({ { "score", 70 } }), forecastOf({ { "status", "stable" } }), false);
        settle();
        EXPECT_NE(shown("centerPulseCard"), nullptr);
        EXPECT_EQ(shown("financialForecastCard") != nullptr, c.manager);
        EXPECT_EQ(textOf("advancedReportsTitle"), "الرقابة والتقارير المتقدمة");
        EXPECT_EQ(textOf("profitabilityReportRowTitle"), "تقرير ربحية الطلاب");
        EXPECT_EQ(textOf("profitabilityReportRowSubtitle"), "تحليل تكاليف وأرباح الطلاب");
        EXPECT_EQ(shown("financialAuditLogRow") != nullptr, c.manager);
        if (c.manager) {
            EXPECT_EQ(textOf("financialAuditLogRowTitle"), "سجل الرقابة المالية");
        }
        EXPECT_EQ(textOf("systemLogRowTitle"), "سجلات النظام (Debug)");
        EXPECT_EQ(textOf("systemLogRowSubtitle"), "فحص استجابة المزامنة والتخزين المحلي");
        delete hub;
        await(SupabaseClientManager::auth().signOut());
        center.reset();
    }
}
