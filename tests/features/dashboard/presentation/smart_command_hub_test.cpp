/*
 * Checks which cards and rows of the command hub exist for each role. For every role the test
 * signs in at a centre of its own, places a hub over that centre context, hands it a pulse and a
 * forecast, and then looks for the rows by object name. A row the role may not open has to be
 * absent or hidden.
 */
#include "features/dashboard/presentation/smart_command_hub_widget.h"

#include "dashboard_views_fixture.h"

namespace {

using CommandHubTest = DashboardViewsTest;

} // namespace

// The forecast and the audit log are the managers'; what each student paid goes to the roles that
// open the reports; the pulse and the system log to everyone.
TEST_F(CommandHubTest, EachRoleSeesTheHubRowsItsRoleOpens)
{
    // Two flags are needed because the rights differ: the accountant opens the reports but sees
    // neither the forecast nor the audit log.
    const struct
    {
        const char *role;
        const char *centre;
        bool manager;
        bool reports;
    } cases[] = { { "owner", "c1", true, true }, { "manager", "c2", true, true },
        { "reception", "c3", false, false }, { "teacher", "c4", false, false },
        { "accountant", "c5", false, true }, { "coordinator", "c6", false, false },
        { "center_staff", "c7", false, false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        signIn(c.role, c.centre);
        auto *hub = place(new SmartCommandHubWidget(*center, {}), 420);
        // The forecast is handed over for every role, so its absence comes from the role and not
        // from missing data.
        hub->setData(pulseOf({ { "score", 70 } }), forecastOf({ { "status", "stable" } }), false);
        settle();
        EXPECT_NE(shown("centerPulseCard"), nullptr);
        EXPECT_EQ(shown("financialForecastCard") != nullptr, c.manager);
        EXPECT_EQ(textOf("advancedReportsTitle"), "الرقابة والتقارير المتقدمة");
        EXPECT_EQ(shown("profitabilityReportRow") != nullptr, c.reports);
        if (c.reports) {
            EXPECT_EQ(textOf("profitabilityReportRowTitle"), "تقرير ربحية الطلاب");
            EXPECT_EQ(textOf("profitabilityReportRowSubtitle"), "تحليل تكاليف وأرباح الطلاب");
        }
        EXPECT_EQ(shown("financialAuditLogRow") != nullptr, c.manager);
        if (c.manager) {
            EXPECT_EQ(textOf("financialAuditLogRowTitle"), "سجل الرقابة المالية");
        }
        EXPECT_EQ(textOf("systemLogRowTitle"), "سجلات النظام (Debug)");
        EXPECT_EQ(textOf("systemLogRowSubtitle"), "فحص استجابة المزامنة والتخزين المحلي");
        // The hub refers to `*center`, so it goes before the context is reset.
        delete hub;
        await(SupabaseClientManager::auth().signOut());
        center.reset();
    }
}
