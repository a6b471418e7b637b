/*
 * Drives the monitor that decides whether the machine is online, from three sources: host look-ups
 * it makes itself, error texts handed to it, and the outcome of backend requests. Scripted
 * look-ups and a fake backend supply the answers, and a test clock replaces real waiting where
 * time limits and intervals matter. Each test compares the verdict with the change signals and
 * console lines, because a verdict is announced only when it is the first or differs from the one
 * before. A reference to the monitor must be taken after resetInstance, which puts a new one in
 * place.
 */
#include "core/offline/network_monitor.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/constants/app_config.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/supabase_exceptions.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

// These two lines belong to verdicts reached by a probe or a backend answer; going offline because
// of an error writes a different line that quotes the error.
const QString backOnline = QStringLiteral("✅ [NetworkMonitor] عاد الاتصال بالإنترنت");
const QString wentOffline = QStringLiteral("❌ [NetworkMonitor] فقد الاتصال بالإنترنت");

// A new monitor that has found the host; the returned resolver scripts its next probes.
std::shared_ptr<ScriptedHostLookup> startOnline()
{
    auto lookup = std::make_shared<ScriptedHostLookup>();
    lookup->answerOnline();
    // The probe that follows uses up the first announcement, so a spy or console capture made
    // after this function sees later changes only. It also counts as one look-up in the returned
    // resolver.
    NetworkMonitor::resetInstance(lookup);
    EXPECT_TRUE(await(NetworkMonitor::instance().checkConnection()));
    return lookup;
}

} // namespace

TEST(NetworkMonitor, AnnouncesTheFirstVerdictAndAfterThatOnlyChanges)
{
    ConsoleCapture console;
    NetworkMonitor &monitor = NetworkMonitor::instance();
    QSignalSpy changed(&monitor, &ChangeNotifier::changed);
    EXPECT_FALSE(monitor.isOnline()) << "nothing is known before the first probe";
    EXPECT_FALSE(monitor.hasChecked());

    // The resolver has not been told to answer yet, and an unscripted one makes the probe come out
    // offline.
    EXPECT_FALSE(await(monitor.checkConnection()));
    EXPECT_EQ(changed.count(), 1) << "the first verdict is announced even when it is offline";
    EXPECT_EQ(console.lines(), QStringList { wentOffline });
    EXPECT_TRUE(monitor.hasChecked());
    EXPECT_EQ(TestEnvironment::hostLookup().hosts(), QStringList { AppConfig::connectivityProbeHost() });

    EXPECT_FALSE(await(monitor.checkConnection()));
    EXPECT_EQ(changed.count(), 1) << "the same verdict again tells nobody";
    EXPECT_EQ(console.lines().size(), 1);

    TestEnvironment::hostLookup().answerOnline();
    EXPECT_TRUE(await(monitor.checkConnection()));
    EXPECT_TRUE(monitor.isOnline());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(console.lines().last(), backOnline);
}

TEST(NetworkMonitor, JudgesEachKindOfLookupAnswer)
{
    enum class Answer { Addresses, SocketError, UnexpectedError };
    const struct
    {
        const char *name;
        Answer answer;
        // An empty list means offline, and so does a list whose first entry is a null address,
        // even when a usable address follows it.
        QList<QHostAddress> addresses;
        bool online;
        QString warning;
    } cases[] = {
        { "an address", Answer::Addresses, { QHostAddress("142.250.74.46") }, true, {} },
        { "an IPv6 address", Answer::Addresses, { QHostAddress("2a00:1450:4001:82b::200e") }, true, {} },
        { "an empty answer", Answer::Addresses, {}, false, {} },
        { "an empty first address", Answer::Addresses, { QHostAddress(), QHostAddress("142.250.74.46") },
            false, {} },
        { "a socket failure is offline and quiet", Answer::SocketError, {}, false, {} },
        { "any other failure is offline and written", Answer::UnexpectedError, {}, false,
            QStringLiteral("⚠️ [NetworkMonitor] خطأ في الفحص: resolver crashed") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto lookup = std::make_shared<ScriptedHostLookup>();
        // Nothing is scripted for SocketError, because a new ScriptedHostLookup already fails that
        // way.
        if (c.answer == Answer::Addresses)
            lookup->answerWith(c.addresses);
        else if (c.answer == Answer::UnexpectedError)
            lookup->failWithUnexpectedError("resolver crashed");
        // Each case needs a monitor without a verdict. With a shared one, the offline cases that
        // follow each other would be no change and would write no verdict line.
        NetworkMonitor::resetInstance(lookup);
        ConsoleCapture console;

        EXPECT_EQ(await(NetworkMonitor::instance().checkConnection()), c.online);
        EXPECT_EQ(NetworkMonitor::instance().isOnline(), c.online);
        // A warning comes before the verdict line, so the crashed resolver gives two lines and the
        // other cases one.
        QStringList expected;
        if (!c.warning.isEmpty())
            expected << c.warning;
        expected << (c.online ? backOnline : wentOffline);
        EXPECT_EQ(console.lines(), expected);
    }
}

TEST(NetworkMonitor, ALookupThatOutlastsFifteenSecondsMeansOfflineAndWritesNoWarning)
{
    ScopedTestClock clock;
    auto lookup = startOnline();
    NetworkMonitor &monitor = NetworkMonitor::instance();
    ConsoleCapture console;
    // The resolver keeps its online answer back from here on. The probe in startOnline had to
    // finish first, or it would have hung as well.
    lookup->hold();

    auto probe = monitor.checkConnection();
    // At 14,999 ms the probe is still pending; one more millisecond makes 15,000 and ends it as
    // offline, without any answer from the resolver.
    clock->advance(14'999);
    EXPECT_FALSE(probe.isReady());
    EXPECT_TRUE(monitor.isChecking());
    clock->advance(1);
    ASSERT_TRUE(probe.isReady());
    EXPECT_FALSE(await(std::move(probe)));
    EXPECT_FALSE(monitor.isChecking());
    EXPECT_EQ(console.lines(), QStringList { wentOffline });

    // The answer let go here says online, so the verdict would flip back if a probe that has
    // already ended still listened to it.
    lookup->release();
    EXPECT_FALSE(monitor.isOnline()) << "the late answer is dropped";
}

TEST(NetworkMonitor, AProbeDuringAProbeGivesTheLastVerdictAtOnce)
{
    auto lookup = startOnline();
    NetworkMonitor &monitor = NetworkMonitor::instance();
    lookup->hold();
    // The running probe is set to end offline while the verdict so far is online. The true given
    // by the second call can therefore come only from the remembered verdict, not from the probe
    // in progress.
    lookup->failWithSocketError();

    auto running = monitor.checkConnection();
    auto second = monitor.checkConnection();
    ASSERT_TRUE(second.isReady());
    EXPECT_TRUE(await(std::move(second))) << "the verdict from before the running probe";
    EXPECT_EQ(lookup->lookupCount(), 2)
        << "the first probe and the running one; the second call looked nothing up";

    lookup->release();
    EXPECT_FALSE(await(std::move(running)));
    EXPECT_FALSE(monitor.isOnline());
}

TEST(NetworkMonitor, ProbesAtOnceThenEveryThirtySecondsUntilStopped)
{
    ScopedTestClock clock;
    ConsoleCapture console;
    NetworkMonitor &monitor = NetworkMonitor::instance();
    const ScriptedHostLookup &lookup = TestEnvironment::hostLookup();

    monitor.startMonitoring();
    EXPECT_EQ(lookup.lookupCount(), 1);
    EXPECT_TRUE(console.contains(QStringLiteral("🔌 [NetworkMonitor] بدء المراقبة (كل 30 ثانية)")));
    // The first probe is made at the start and the second at 30,000 ms, so at 29,999 ms the count
    // must still be 1.
    clock->advance(29'999);
    EXPECT_EQ(lookup.lookupCount(), 1);
    clock->advance(1);
    EXPECT_EQ(lookup.lookupCount(), 2);

    monitor.startMonitoring();
    EXPECT_EQ(lookup.lookupCount(), 3);
    // Restarting probed at once, which made 3. Sixty seconds hold two intervals, so one timer
    // gives 5, while an earlier timer left running would add two more and give 7.
    clock->advance(60'000);
    EXPECT_EQ(lookup.lookupCount(), 5) << "starting again replaced the earlier timer";

    monitor.stopMonitoring();
    EXPECT_EQ(console.lines().last(), QStringLiteral("🔌 [NetworkMonitor] إيقاف المراقبة"));
    // Four intervals pass here, so a timer that was still alive would show clearly in the count.
    clock->advance(120'000);
    EXPECT_EQ(lookup.lookupCount(), 5);
}

TEST(NetworkMonitor, TurnsOfflineOnlyForErrorsThatShowANetworkFailure)
{
    // The texts are matched without regard to case, and the telling words may stand anywhere in a
    // longer message. Refusals from the database and an empty text leave the verdict alone.
    const struct
    {
        const char *error;
        bool networkFailure;
    } cases[] = {
        { "SocketException: Connection Refused (OS Error: errno = 111)", true },
        { "CONNECTION REFUSED", true },
        { "Failed host lookup: 'example.supabase.co'", true },
        { "No such host is known", true },
        { "Network is unreachable", true },
        { "Connection timed out", true },
        { "TimeoutException: the operation timed out", true },
        { "Connection closed before full header was received", true },
        { "Connection terminated during handshake", true },
        { "HandshakeException: wrong version number", true },
        { "JSON object requested, multiple (or no) rows returned", false },
        { "new row violates row-level security policy", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // An error can only turn an online monitor offline, so each case starts online again;
        // otherwise the case after a network failure would have nothing left to change.
        startOnline();
        NetworkMonitor &monitor = NetworkMonitor::instance();
        QSignalSpy changed(&monitor, &ChangeNotifier::changed);
        ConsoleCapture console;

        monitor.handleNetworkError(QString::fromUtf8(c.error));
        EXPECT_EQ(monitor.isOnline(), !c.networkFailure);
        EXPECT_EQ(changed.count(), c.networkFailure ? 1 : 0);
        if (c.networkFailure)
            EXPECT_EQ(console.lines(),
                QStringList { QStringLiteral("❌ [NetworkMonitor] كُشف فقدان الاتصال من خطأ: ") + c.error });
        else
            EXPECT_TRUE(console.lines().isEmpty());
    }
}

TEST(NetworkMonitor, ANetworkErrorChangesNothingWhenAlreadyOfflineAndTheNextProbeDecides)
{
    NetworkMonitor &monitor = NetworkMonitor::instance();
    await(monitor.checkConnection());
    QSignalSpy changed(&monitor, &ChangeNotifier::changed);
    ConsoleCapture console;
    // The monitor is offline already, so the error brings neither a signal nor a line.
    monitor.handleNetworkError(std::make_exception_ptr(TimeoutException()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(console.lines().isEmpty());

    TestEnvironment::hostLookup().answerOnline();
    EXPECT_TRUE(await(monitor.checkConnection()));
    monitor.handleNetworkError(
        SupabaseNetworkException(QStringLiteral("SocketException: Connection refused"), false));
    EXPECT_FALSE(monitor.isOnline());
    EXPECT_TRUE(await(monitor.checkConnection())) << "the host is found again";
    // The three changes are online by the probe, offline by the error and online by the next
    // probe; the error handled while offline added none.
    EXPECT_EQ(changed.count(), 3);
}

TEST(NetworkMonitor, AProbeThatFindsTheHostAfterANetworkErrorAnnouncesTheReturn)
{
    auto lookup = startOnline();
    NetworkMonitor &monitor = NetworkMonitor::instance();
    QSignalSpy changed(&monitor, &ChangeNotifier::changed);
    lookup->hold();
    // The probe starts while the verdict is online and ends with online too. Its result has to be
    // compared with the verdict at its end, since the error in between made it offline; a
    // comparison with the verdict at its start would hide the return.
    auto probe = monitor.checkConnection();

    monitor.handleNetworkError(QStringLiteral("Connection refused"));
    EXPECT_FALSE(monitor.isOnline());
    ConsoleCapture console;
    lookup->release();

    EXPECT_TRUE(await(std::move(probe)));
    EXPECT_EQ(changed.count(), 2) << "offline by the error, then online by the probe";
    EXPECT_EQ(console.lines(), QStringList { backOnline });
}

TEST(NetworkMonitor, TheBackendsOwnAnswersDecideAtOnce)
{
    FakeBackend fake;
    FakeBackendClient backend(fake);
    fake.table("centers");
    ConsoleCapture console;
    NetworkMonitor &monitor = NetworkMonitor::instance();
    QSignalSpy changed(&monitor, &ChangeNotifier::changed);
    // Only the client is called here, never the monitor, so the changes below show that the
    // outcome of a request reaches the monitor by itself.
    const auto ask = [] { await(SupabaseClientManager::client().from("centers").rows()); };

    // A closed network where the probe's name does not resolve, while the backend answers.
    EXPECT_FALSE(await(monitor.checkConnection()));
    ask();
    EXPECT_TRUE(monitor.isOnline());
    EXPECT_EQ(console.lines().last(), backOnline);

    // The backend's own error is still an answer; a gateway saying it is down is none.
    fake.failRoute("GET", "/rest/v1/centers", 500);
    // Status 500 and status 503 both surface as PostgrestException, so the type of the exception
    // cannot settle the verdict: 500 keeps the monitor online and 503 turns it offline.
    EXPECT_THROW(ask(), PostgrestException);
    EXPECT_TRUE(monitor.isOnline());
    fake.failRoute("GET", "/rest/v1/centers", 503);
    EXPECT_THROW(ask(), PostgrestException);
    EXPECT_FALSE(monitor.isOnline());
    fake.clearRouteRules();
    ask();
    EXPECT_TRUE(monitor.isOnline());

    // An answer lost after the backend took the request met the backend: no sign of being offline.
    fake.failAfterWork("GET", "/rest/v1/centers", 0, 2);
    // The caller gets the same exception type as when the backend is gone further down, yet the
    // verdict differs, because here the request had arrived.
    EXPECT_THROW(ask(), SupabaseNetworkException);
    EXPECT_TRUE(monitor.isOnline());
    fake.clearRouteRules();

    // The backend is gone while the name still resolves: offline with the first failed request.
    TestEnvironment::hostLookup().answerOnline();
    EXPECT_TRUE(await(monitor.checkConnection()));
    // The steps above have already changed the verdict several times, so the signals are counted
    // from this point.
    const qsizetype heard = changed.count();
    fake.goAway();
    EXPECT_THROW(ask(), SupabaseNetworkException);
    EXPECT_FALSE(monitor.isOnline());
    EXPECT_EQ(changed.count(), heard + 1);
    EXPECT_EQ(console.lines().last(),
        QStringLiteral("❌ [NetworkMonitor] كُشف فقدان الاتصال من خطأ: SocketException: Connection refused"));
}

TEST(NetworkMonitor, ProbesTheBackendsHostUnlessToldOtherwise)
{
    FakeBackend fake;
    FakeBackendClient backend(fake, FakeBackendClient::Start::EnvironmentOnly);
    await(NetworkMonitor::instance().checkConnection());
    EXPECT_EQ(TestEnvironment::hostLookup().hosts(), QStringList { "127.0.0.1" });

    qputenv("KESTROVA_CONNECTIVITY_PROBE_HOST", "probe.example");
    await(NetworkMonitor::instance().checkConnection());
    // The environment belongs to the whole process; left set, the variable would redirect the
    // probes of tests that run later.
    qunsetenv("KESTROVA_CONNECTIVITY_PROBE_HOST");
    EXPECT_EQ(TestEnvironment::hostLookup().hosts().last(), "probe.example");
}

TEST(NetworkMonitor, AnAnswerThatTakesLongIsNoLostConnection)
{
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend(fake);
    fake.table("centers").insert(QJsonObject { { "id", "c1" } });
    startOnline();
    NetworkMonitor &monitor = NetworkMonitor::instance();
    QSignalSpy changed(&monitor, &ChangeNotifier::changed);

    // The backend holds the answer past the request's time limit.
    fake.stallRoute("GET", "/rest/v1/centers");
    // An empty optional means the request is still running, a null pointer inside it means
    // success, and anything else is the failure. The shared pointer keeps the slot alive for the
    // coroutine even if a failed ASSERT leaves the test early.
    auto outcome = std::make_shared<std::optional<std::exception_ptr>>();
    // The slot is passed as a parameter, which the coroutine copies into its frame. A capture
    // would live in the temporary lambda, which is gone after this statement while the coroutine
    // is still suspended.
    [](std::shared_ptr<std::optional<std::exception_ptr>> out) -> QCoro::Task<> {
        try {
            co_await SupabaseClientManager::client().from("centers").timeout(10'000).rows();
            *out = nullptr;
        } catch (...) {
            *out = std::current_exception();
        }
    }(outcome);
    // The request travels in real time through the event loop, so the test waits until the backend
    // has it before moving the test clock to the 10,000 ms limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !fake.requestsTo("GET", "/rest/v1/centers").isEmpty(); }, RealTimeLimit::of(5000)));
    clock->advance(10'000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->has_value(); }, RealTimeLimit::of(5000)));
    EXPECT_THROW(std::rethrow_exception(**outcome), TimeoutException);
    EXPECT_TRUE(monitor.isOnline());

    // Handed on by a caller, the time limit is no network error either.
    monitor.handleNetworkError(**outcome);
    monitor.handleNetworkError(TimeoutException());
    EXPECT_TRUE(monitor.isOnline());
    EXPECT_EQ(changed.count(), 0);

    // A backend that does answer, however late, keeps the machine online.
    fake.clearRouteRules();
    EXPECT_EQ(await(SupabaseClientManager::client().from("centers").timeout(10'000).rows()).size(), 1);
    EXPECT_TRUE(monitor.isOnline());
}
