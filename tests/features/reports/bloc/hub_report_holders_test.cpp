/*
 * Tests the state holders behind the audit log, student profitability and system log reports
 * without any screen. The first two get an event through add(), read through the real repository
 * and client from a fake server, and are judged by their state, their signals and the requests
 * that arrived. signIn() has to come first where a centre is needed, and it clears the requests so
 * that counts start from zero. The system log holder works on AppLogger, which all tests share, so
 * the fixture resets it before and after each test.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/l10n/app_strings.h"
#include "core/monitoring/app_logger.h"
#include "core/providers/center_provider.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/reports/bloc/audit_log_bloc.h"
#include "features/reports/bloc/student_profitability_bloc.h"
#include "features/reports/bloc/system_log_cubit.h"
#include "features/reports/data/reports_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/test_environment.h"

namespace {

// The real backend client against the fake backend, with the centre context signed in to centre
// "c1" under the role the server gives. The holders read online only and keep nothing locally.
class HubReportHoldersTest : public ::testing::Test
{
protected:
    HubReportHoldersTest()
    {
        TestEnvironment::setOnline(true);
        for (const char *table : { "centers", "teacher_enrollments", "student_enrollments", "courses",
                 "groups", "users", "audit_logs" })
            fake.table(table);
        fake.addForeignKey("audit_logs", "user_id", "users");
        // Reads `role` at the moment of the call, so a test can change the member and have the
        // centre context pick it up on its next refresh.
        fake.registerProcedure("get_my_role", [this](const FakeCall &) -> FakeReply { return role; });
        fake.registerProcedure(
            "get_my_permissions", [](const FakeCall &) -> FakeReply { return QJsonArray {}; });
        fake.registerProcedure(
            "get_unread_notifications_count", [](const FakeCall &) -> FakeReply { return 0; });
        AppLogger::reset();
    }
    ~HubReportHoldersTest() override { AppLogger::reset(); }

    // Signs in the administrator of "c1", remembers the centre on this machine as the sign-in page
    // does, and resolves the centre context.
    void signIn(const QString &serverRole)
    {
        // Set before the centre context is initialised, because that is when the server is asked
        // for the role.
        role = serverRole;
        const QString id = fake.createUser("owner@c1.test", "secret1");
        fake.table("centers").insert(QJsonObject { { "id", "c1" }, { "name", "سنتر النور" },
            { "admin_user_id", id }, { "approval_status", "approved" }, { "is_active", true } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@c1.test", "secret1"));
        // The remembered centre has to be in the store before initialize() runs, which is expected
        // to settle on it.
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
        await(center.initialize());
        ASSERT_EQ(center.centerId(), "c1");
        ASSERT_EQ(center.role(), serverRole);
        // Signing in makes requests of its own; dropping them leaves the tests to count what the
        // holder asks.
        fake.clearRequests();
    }

    static bool waitFor(const std::function<bool()> &done)
    {
        // Runs the event loop while it waits, which the replies need in order to arrive, and
        // returns false when the time is up.
        return QTest::qWaitFor(done, RealTimeLimit::of(5000));
    }

    ScopedTestClock clock;
    // The order of these members matters: the client refers to the fake server and so is built
    // after it, and the centre context and the repository, declared last, are destroyed before
    // both.
    FakeBackend fake;
    FakeBackendClient backendClient { fake };
    ConsoleCapture console;
    QJsonValue role = "owner";
    CenterProvider center;
    ReportsRepository repository;
};

} // namespace

// A failed read ends in the error, the retry clears it while it reads, and a good read keeps
// the entries newest first.
TEST_F(HubReportHoldersTest, TheAuditHolderTellsAFailureAndReadsAgainOnRetry)
{
    signIn("manager");
    // The older entry is inserted first, so finding "new" at the front shows that the entries were
    // sorted and not just kept in the order of insertion.
    fake.table("audit_logs")
        .insert(QJsonArray {
            QJsonObject { { "id", "old" }, { "center_id", "c1" }, { "action_type", "INSERT" },
                { "table_name", "expenses" }, { "created_at", "2026-01-14T08:00:00Z" } },
            QJsonObject { { "id", "new" }, { "center_id", "c1" }, { "action_type", "DELETE" },
                { "table_name", "course_prices" }, { "created_at", "2026-01-15T07:00:00Z" } },
        });
    // The last argument limits the failure to one request, so the retry gets a good answer.
    fake.failRoute("GET", "/rest/v1/audit_logs", 500,
        QJsonObject { { "code", "XX000" }, { "message", "audit down" } }, 1);
    AuditLogBloc bloc(repository, center);
    QList<AuditLogState> states;
    // Copies the state at each change, because the loading state of the retry is gone by the time
    // the wait below ends.
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { states.append(bloc.state()); });

    // The holder is loading before any event is added, so the wait below cannot end before the
    // first read has.
    EXPECT_TRUE(bloc.state().isLoading);
    bloc.add(LoadAuditLogs {});
    ASSERT_TRUE(waitFor([&] { return !bloc.state().isLoading; }));
    EXPECT_TRUE(bloc.state().entries.isEmpty());
    ASSERT_TRUE(bloc.state().errorText.has_value());
    // The server failed: the program says so in its words, not in the server's.
    EXPECT_EQ(*bloc.state().errorText, AppStrings::of().serverError());

    // add() has to put the state back to loading before the wait begins, or the wait would end at
    // once on the old failure.
    bloc.add(LoadAuditLogs {});
    ASSERT_TRUE(waitFor([&] { return !bloc.state().isLoading; }));
    // At least the failure, the loading of the retry and its result. The last is the result, so
    // the one before it is the retry under way.
    ASSERT_GE(states.size(), 3);
    const AuditLogState retrying = states.at(states.size() - 2);
    EXPECT_TRUE(retrying.isLoading);
    EXPECT_FALSE(retrying.errorText.has_value()) << "the error goes while the retry reads";
    EXPECT_FALSE(bloc.state().errorText.has_value());
    ASSERT_EQ(bloc.state().entries.size(), 2);
    EXPECT_EQ(bloc.state().entries.first().id, "new");
    // One request failed and one succeeded, so the holder does not repeat a failed read by itself.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/audit_logs").size(), 2);
}

TEST_F(HubReportHoldersTest, TheAuditHolderRefusesAnyoneButAManagerWithoutARead)
{
    const struct
    {
        const char *role;
        bool refused;
    } cases[] = { { "owner", false }, { "reception", true } };
    signIn("owner");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        // Changing the role on the server has no effect until refresh() asks for it again. The
        // refresh sends requests too, hence the clearing before the holder is built.
        role = c.role;
        await(center.refresh());
        ASSERT_EQ(center.role(), c.role);
        fake.clearRequests();

        AuditLogBloc bloc(repository, center);
        bloc.add(LoadAuditLogs {});
        waitFor([&] { return !bloc.state().isLoading; });
        EXPECT_EQ(bloc.state().isRefused, c.refused);
        // A refused role must leave no request at all, and an allowed one must have sent its read.
        EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/audit_logs").isEmpty(), c.refused);
    }
}

TEST_F(HubReportHoldersTest, TheProfitabilityHolderTellsAFailedCallAndEndsEmpty)
{
    signIn("owner");
    fake.registerProcedure("get_student_profitability", [](const FakeCall &) {
        return FakeReply::error(500, QStringLiteral("XX000"), QStringLiteral("procedure failed"));
    });
    StudentProfitabilityBloc bloc(repository);
    // The spy is attached before the event is added, so a failure cannot be told unnoticed.
    QSignalSpy failed(&bloc, &StudentProfitabilityBloc::loadFailed);
    bloc.add(LoadStudentProfitability {});
    ASSERT_TRUE(waitFor([&] { return !bloc.state().isLoading; }));

    EXPECT_TRUE(bloc.state().rows.isEmpty());
    ASSERT_EQ(failed.size(), 1);
    // The text is a prefix and the program's own wording; the server's message must not reach the
    // user.
    EXPECT_TRUE(failed.first().first().toString().startsWith("Error: "));
    EXPECT_TRUE(failed.first().first().toString().contains(AppStrings::of().serverError()));
    EXPECT_FALSE(failed.first().first().toString().contains("procedure failed"));

    // This replaces the failing procedure and returns the centre id it was given as the student's
    // name, so the row itself shows which centre was asked for.
    fake.registerProcedure("get_student_profitability", [](const FakeCall &call) {
        return FakeReply(
            QJsonArray { QJsonObject { { "student_name", call.params.value("p_center_id").toString() } } });
    });
    bloc.add(LoadStudentProfitability {});
    ASSERT_TRUE(waitFor([&] { return !bloc.state().isLoading; }));
    ASSERT_EQ(bloc.state().rows.size(), 1);
    EXPECT_EQ(bloc.state().rows.first().studentName, "c1") << "asked for the signed-in centre";
    // Still the one failure from before: a good load reports none.
    EXPECT_EQ(failed.size(), 1);
}

// Without a centre neither holder asks the backend; each tells the failure.
TEST_F(HubReportHoldersTest, WithoutACentreNothingIsAskedAndTheFailureIsTold)
{
    // signIn() is not called, so there is no centre and no request from a sign-in either. The list
    // of requests must be empty altogether.
    StudentProfitabilityBloc profitability(repository);
    QSignalSpy failed(&profitability, &StudentProfitabilityBloc::loadFailed);
    profitability.add(LoadStudentProfitability {});
    ASSERT_TRUE(waitFor([&] { return !profitability.state().isLoading; }));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_TRUE(fake.requests().isEmpty());
}

TEST_F(HubReportHoldersTest, TheSystemLogHolderKeepsASnapshotAndItsFilter)
{
    AppLogger::info("first");
    AppLogger::error("broken");
    SystemLogCubit cubit;
    // The holder takes its entries when it is built, the latest first, so "broken" stands before
    // "first". The exact count relies on the fixture having reset the logger.
    ASSERT_EQ(cubit.state().entries.size(), 2);
    EXPECT_EQ(cubit.state().entries.first().message, "broken");

    cubit.toggleType(LogType::error);
    EXPECT_EQ(cubit.state().typeFilter, LogType::error);
    AppLogger::error("later");
    EXPECT_EQ(cubit.state().shownEntries().size(), 1) << "a snapshot until the next refresh";
    cubit.refresh();
    // After the refresh the filter lets "broken" and "later" through and still hides "first".
    EXPECT_EQ(cubit.state().shownEntries().size(), 2);
    EXPECT_EQ(cubit.state().typeFilter, LogType::error) << "the filter survives a refresh";
    // Choosing the active type again switches the filter off.
    cubit.toggleType(LogType::error);
    EXPECT_FALSE(cubit.state().typeFilter.has_value());
    // Sets another type first, so that showAllTypes has something to clear.
    cubit.toggleType(LogType::ui);
    cubit.showAllTypes();
    EXPECT_FALSE(cubit.state().typeFilter.has_value());

    QSignalSpy copied(&cubit, &SystemLogCubit::copied);
    cubit.copyAll();
    // The export is made anew for this comparison, so it matches only while copying adds no log
    // entry of its own.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppLogger::exportLogsAsText());
    EXPECT_EQ(copied.size(), 1);

    cubit.clearLogs();
    // Clearing leaves one entry, the note that the logs were cleared, and the state shows it
    // without a call to refresh().
    ASSERT_EQ(cubit.state().entries.size(), 1);
    EXPECT_EQ(cubit.state().entries.first().message, "تم مسح جميع السجلات");
}
