/*
 * Takes the remote source through a good answer, an answer of the wrong JSON kind and a client
 * that was reset, in that order. Both failures must reach the caller and be printed with the same
 * text. The reset comes last because the client is not set up again within the test.
 */
#include "features/dashboard/data/dashboard_remote_source.h"

#include <QJsonArray>

#include "core/error/app_exceptions.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/dashboard/dashboard_data_fixture.h"

namespace {

using DashboardRemoteSourceTest = DashboardDataTest;

// A call that succeeds against expectation yields a readable text to compare, and errorText is not
// handed a null exception.
QString failureText(std::exception_ptr failure)
{
    return failure ? errorText(failure) : QStringLiteral("(no failure)");
}

} // namespace

TEST_F(DashboardRemoteSourceTest, AsksForTheGivenCentreAndPassesEveryFailureOnAfterPrintingIt)
{
    DashboardRemoteSource source;
    summaries = { { centerA, QJsonObject { { "student_count", 3 } } } };
    EXPECT_EQ(await(source.getDashboardSummary(centerA)), QJsonObject({ { "student_count", 3 } }));
    ASSERT_EQ(summaryCalls().size(), 1);
    EXPECT_EQ(summaryCalls().first().json(), QJsonObject({ { "p_center_id", centerA } }));

    fake.registerProcedure("get_dashboard_summary", [](const FakeCall &) {
        return FakeReply(QJsonArray { 1, 2 });
    });
    EXPECT_EQ(failureText(failureOf(source.getDashboardSummary(centerA))),
        "get_dashboard_summary did not answer an object");

    SupabaseClientManager::reset();
    const QString notInitialized = failureText(failureOf(source.getDashboardSummary(centerA)));
    EXPECT_EQ(notInitialized, "❌ Supabase not initialized. Call SupabaseClientManager.initialize() first.");
    // Exactly two lines, in call order, so this also proves that the first, successful call
    // printed no error.
    EXPECT_EQ(console.linesStartingWith("❌ [DashboardRemote] Error: "),
        (QStringList { "❌ [DashboardRemote] Error: get_dashboard_summary did not answer an object",
            "❌ [DashboardRemote] Error: " + notInitialized }));
}
