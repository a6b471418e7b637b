#include "app/program.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/approved_centre_backend.h"
#include "core/constants/app_config.h"
#include "core/storage/secure_local_storage.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/secure_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/program_run.h"
#include "support/test_environment.h"

// Each test runs the program in a child process (tests/app/exit_probe_main.cpp), so that a crash
// while the process ends, after main() has returned, fails the test.

namespace {

class ProgramExitTest : public ::testing::Test
{
protected:
    ProgramExitTest() { seedApprovedCentre(fake); }

    QString root() const { return TestEnvironment::tempPath() + QStringLiteral("/program"); }

    const QString probe = QStringLiteral(KESTROVA_EXIT_PROBE);
    FakeBackend fake;
    FakeBackendClient backend { fake, FakeBackendClient::Start::EnvironmentOnly };
};

} // namespace

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileSignedIn)
{
    ProgramRun program(probe, fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileASignOutIsStillTalkingToTheServer)
{
    fake.stallRoute(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout"));
    ProgramRun program(probe, fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("sign-out"))) << program.output();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")).isEmpty();
        },
        ProgramRun::commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

// How long the close takes is measured by benchmarks/exit_benchmark.
TEST_F(ProgramExitTest, EndsWhenClosedAfterLongTypingInTheRosterSearchWithReadsInFlight)
{
    // Every search of the roster hangs: what the typing started is still in flight at the close.
    const auto isSearch = [](const FakeRequest &request) {
        return request.path.endsWith(QStringLiteral("/get_students_roster"))
            && !request.json().toObject().value(QStringLiteral("p_search_query")).toString().isEmpty();
    };
    fake.registerProcedure("get_students_roster", [](const FakeCall &) { return FakeReply(QJsonArray {}); });
    fake.stallWhere(isSearch);
    ProgramRun program(probe, fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("search-roster 1000"))) << program.output();
    const auto searches = [&] {
        const QList<FakeRequest> requests = fake.requests();
        return std::count_if(requests.begin(), requests.end(), isSearch);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 1; }, ProgramRun::commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
    EXPECT_EQ(searches(), 1) << "one search for all the typing";
}

// The first sync of the signed-in centre waits for the run the sign-in started: the close ends
// both, and what waited is freed (a run under leak detection shows it).
TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileTheFirstSyncIsStillRunning)
{
    // The pull of the students' roster hangs: the run the sign-in started is still going.
    const QString roster = QStringLiteral("/rest/v1/rpc/get_students_roster");
    fake.stallRoute(QStringLiteral("POST"), roster);
    ProgramRun program(probe, fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.requestsTo(QStringLiteral("POST"), roster).isEmpty(); },
        ProgramRun::commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

// The name server never answers the connectivity probe's look-up: the close ends the wait for it,
// and what waited is freed (a run under leak detection shows it).
TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileTheConnectivityLookUpIsUnanswered)
{
    const QString begun = TestEnvironment::tempPath() + QStringLiteral("/look-up-begun");
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTROVA_UNANSWERED_NAME_SERVER));
    environment.insert(
        QStringLiteral("KESTROVA_UNANSWERED_NAME"), QStringLiteral("unanswered.kestrova.test"));
    environment.insert(QStringLiteral("KESTROVA_UNANSWERED_MARK"), begun);
    environment.insert(
        QStringLiteral("KESTROVA_CONNECTIVITY_PROBE_HOST"), QStringLiteral("unanswered.kestrova.test"));
    ProgramRun program(probe, fake, root(), {}, environment);
    ASSERT_TRUE(program.command(QStringLiteral("wait-sign-in-page"))) << program.output();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(begun); }, ProgramRun::commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

// The update dialog keeps the user in it, but not in the program: the update waits for the next
// start, whether the release is mandatory or not.
TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileAnUpdateIsShown)
{
    for (const bool mandatory : { true, false }) {
        SCOPED_TRACE(mandatory ? "mandatory" : "optional");
        fake.table(QStringLiteral("app_versions"))
            .setRows({ QJsonObject { { "id", "r-99" }, { "version", "99.0.0+1" },
                { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", mandatory },
                { "download_url", "https://downloads.example/kestrova-99.zip" },
                { "checksum", QString(64, QLatin1Char('a')) }, { "file_size", 1024 },
                { "created_at", "2026-01-10T09:00:00Z" } } });
        const QString folder
            = root() + (mandatory ? QStringLiteral("-mandatory") : QStringLiteral("-optional"));
        ProgramRun program(probe, fake, folder);
        ASSERT_TRUE(
            program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
            << program.output();
        ASSERT_TRUE(program.command(QStringLiteral("open-update-dialog"))) << program.output();

        ASSERT_TRUE(program.command(QStringLiteral("close")));
        EXPECT_EQ(program.exitCode(), 0) << program.output();
    }
}

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedOnTheSignInPage)
{
    ProgramRun program(probe, fake, root());
    ASSERT_TRUE(program.command(QStringLiteral("wait-sign-in-page"))) << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST_F(ProgramExitTest, EndsCleanlyFromTheStartUpErrorScreenWithAStoredSession)
{
    FakeBackendClient::initialize();
    await(SupabaseClientManager::auth().signInWithPassword(approvedCentreEmail, approvedCentrePassword));
    const QString session = TestEnvironment::secureStore().values().value(SecureLocalStorage::sessionKey);
    ASSERT_FALSE(session.isEmpty());
    // A folder where the database file should be: SQLite cannot open it and start-up fails.
    QDir().mkpath(root() + QStringLiteral("/documents/kestrova.sqlite"));

    ProgramRun program(probe, fake, root(), session);
    ASSERT_TRUE(program.command(QStringLiteral("wait-error-screen"))) << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("close-error-screen")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}
