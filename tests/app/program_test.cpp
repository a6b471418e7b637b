#include "app/program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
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
#include "support/test_environment.h"

// Each test runs the program in a child process (tests/app/exit_probe_main.cpp), so that a crash
// while the process ends, after main() has returned, fails the test.

namespace {

constexpr int commandTimeLimitMs = 30'000;

class ProgramRun final
{
public:
    // Starts the program against `fake` in a folder of its own, with `storedSession` in its secure
    // store (none: nobody signed in before).
    ProgramRun(const FakeBackend &fake, const QString &root, const QString &storedSession = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KESTROVA_SUPABASE_URL"), fake.url());
        environment.insert(QStringLiteral("KESTROVA_SUPABASE_ANON_KEY"), fake.anonKey());
        environment.insert(QStringLiteral("KESTROVA_CONNECTIVITY_PROBE_HOST"), QStringLiteral("localhost"));
        environment.insert(QStringLiteral("KESTROVA_PROBE_ROOT"), root);
        if (!storedSession.isEmpty())
            environment.insert(QStringLiteral("KESTROVA_PROBE_SESSION"), storedSession);
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(KESTROVA_EXIT_PROBE));
        m_process.start();
    }

    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // Sends one command and waits for its answer; this process's event loop keeps serving the fake
    // backend meanwhile.
    bool command(const QString &line)
    {
        const QString name = line.section(u' ', 0, 0);
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        const bool ended = QTest::qWaitFor(
            [&] { return answered(name) || m_process.state() == QProcess::NotRunning; }, commandTimeLimitMs);
        return ended && m_output.contains(QStringLiteral("\nok ") + name + QLatin1Char('\n'));
    }

    // The program's exit code once it has ended; -1 when it crashed, -2 when it did not end.
    int exitCode()
    {
        if (!QTest::qWaitFor(
                [this] { return m_process.state() == QProcess::NotRunning; }, commandTimeLimitMs))
            return -2;
        collect();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Everything the program wrote, for the failure message.
    std::string output()
    {
        collect();
        return (m_output + QString::fromUtf8(m_process.readAllStandardError())).toStdString();
    }

private:
    bool answered(const QString &name)
    {
        collect();
        return m_output.contains(QStringLiteral("\nok ") + name + QLatin1Char('\n'))
            || m_output.contains(QStringLiteral("\nfailed ") + name + QLatin1Char('\n'));
    }

    void collect() { m_output += QString::fromUtf8(m_process.readAllStandardOutput()); }

    QProcess m_process;
    QString m_output = QStringLiteral("\n");
};

class ProgramExitTest : public ::testing::Test
{
protected:
    ProgramExitTest() { seedApprovedCentre(fake); }

    QString root() const { return TestEnvironment::tempPath() + QStringLiteral("/program"); }

    FakeBackend fake;
    FakeBackendClient backend { fake, FakeBackendClient::Start::EnvironmentOnly };
};

} // namespace

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileSignedIn)
{
    ProgramRun program(fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileASignOutIsStillTalkingToTheServer)
{
    fake.stallRoute(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout"));
    ProgramRun program(fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("sign-out"))) << program.output();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/logout")).isEmpty();
        },
        commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST_F(ProgramExitTest, EndsPromptlyWhenClosedAfterLongTypingInTheRosterSearchWithReadsInFlight)
{
    // Every search of the roster hangs: what the typing started is still in flight at the close.
    const auto isSearch = [](const FakeRequest &request) {
        return request.path.endsWith(QStringLiteral("/get_students_roster"))
            && !request.json().toObject().value(QStringLiteral("p_search_query")).toString().isEmpty();
    };
    fake.registerProcedure("get_students_roster", [](const FakeCall &) { return FakeReply(QJsonArray {}); });
    fake.stallWhere(isSearch);
    ProgramRun program(fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("search-roster 1000"))) << program.output();
    const auto searches = [&] {
        const QList<FakeRequest> requests = fake.requests();
        return std::count_if(requests.begin(), requests.end(), isSearch);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches() >= 1; }, commandTimeLimitMs)) << program.output();

    QElapsedTimer closing;
    closing.start();
    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
    EXPECT_LT(closing.elapsed(), 10'000)
        << "a busy machine's margin: the close itself takes well under a second";
    EXPECT_EQ(searches(), 1) << "one search for all the typing";
}

// The first sync of the signed-in centre waits for the run the sign-in started: the close ends
// both, and what waited is freed (a run under leak detection shows it).
TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileTheFirstSyncIsStillRunning)
{
    // The pull of the students' roster hangs: the run the sign-in started is still going.
    const QString roster = QStringLiteral("/rest/v1/rpc/get_students_roster");
    fake.stallRoute(QStringLiteral("POST"), roster);
    ProgramRun program(fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo(QStringLiteral("POST"), roster).isEmpty(); }, commandTimeLimitMs))
        << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

// The update dialog keeps the user in it, but not in the program: the update waits for the next
// start.
TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedWhileAMandatoryUpdateIsShown)
{
    fake.table(QStringLiteral("app_versions"))
        .setRows({ QJsonObject { { "id", "r-99" }, { "version", "99.0.0+1" },
            { "platform", AppConfig::updatePlatformKey() }, { "is_mandatory", true },
            { "download_url", "https://downloads.example/kestrova-99.zip" },
            { "checksum", QString(64, QLatin1Char('a')) }, { "file_size", 1024 },
            { "created_at", "2026-01-10T09:00:00Z" } } });
    ProgramRun program(fake, root());
    ASSERT_TRUE(
        program.command(QStringLiteral("sign-in ") + approvedCentreEmail + u' ' + approvedCentrePassword))
        << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("open-update-dialog"))) << program.output();

    ASSERT_TRUE(program.command(QStringLiteral("close")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST_F(ProgramExitTest, EndsCleanlyWhenTheWindowIsClosedOnTheSignInPage)
{
    ProgramRun program(fake, root());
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

    ProgramRun program(fake, root(), session);
    ASSERT_TRUE(program.command(QStringLiteral("wait-error-screen"))) << program.output();
    ASSERT_TRUE(program.command(QStringLiteral("close-error-screen")));
    EXPECT_EQ(program.exitCode(), 0) << program.output();
}
