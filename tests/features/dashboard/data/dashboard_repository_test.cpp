/*
 * Pins down how the repository chooses between a fresh cache, the server, a stale cache and the
 * local rows, and what it lays over the result. Unless a refresh is forced, a cache of the same
 * centre is served without a request until it is 120 s old; after that it is only a fallback.
 * Online the larger of the served and the local figure wins, offline the local one replaces the
 * cached. Cases within a test share the store, the database and the console, so the loops reset
 * what the next case depends on.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include <QJsonArray>
#include <QTest>

#include "core/database/app_database.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/json_read.h"
#include "features/dashboard/dashboard_data_fixture.h"
#include "features/dashboard/data/dashboard_summary_mapper.h"
#include "features/payments/data/payment_repository.h"
#include "platform/service_locator.h"
#include "support/real_time_limit.h"
#include "support/scoped_time_zone.h"

namespace {

class DashboardRepositoryTest : public DashboardDataTest
{
protected:
    // The repository takes no centre argument and finds the id in the store, so the choice has to
    // be made before the read. Awaiting here also rethrows a failure of the task to the caller,
    // which the test of a figure given as text relies on.
    DashboardSummary summary(const QString &centerId, bool forceRefresh = false)
    {
        chooseCentre(centerId);
        return await(repository.getDashboardSummary(forceRefresh));
    }

    // Built after the base fixture's members, so `database` already exists, and destroyed before
    // them.
    DashboardRepository repository { NetworkMonitor::instance(), database };
};

// What the cases tell answers apart by: the four overlaid figures, the next session's name (which
// answer it was) and whether anything was there at all.
struct Shown
{
    qint64 students = 0;
    qint64 courses = 0;
    qint64 groups = 0;
    double todayRevenue = 0;
    std::optional<QString> nextSession;
    // True by default, so a bare Shown {} equals what a summary with nothing in it gives; the test
    // of unreadable caches compares against that.
    bool isEmpty = true;

    // Doubles are compared exactly, which works because the amounts used, such as 100.5 and 350,
    // have exact binary forms. Keep new amounts to such values.
    bool operator==(const Shown &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown;
// a failed comparison then prints the figures and not raw bytes.
void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << "{students " << shown.students << ", courses " << shown.courses << ", groups " << shown.groups
         << ", today " << shown.todayRevenue << ", next " << shown.nextSession.value_or("none").toStdString()
         << (shown.isEmpty ? ", empty}" : "}");
}

Shown shown(const DashboardSummary &summary)
{
    const DashboardStats &stats = summary.stats;
    return Shown { stats.studentCount, stats.courseCount, stats.groupCount, stats.todayRevenue,
        stats.nextSessionName, summary.isEmpty };
}

// The answer the repository gives for this summary map.
Shown shown(const QJsonObject &summary)
{
    // Expected maps pass through the real mapper, so a key left out takes the mapper's default on
    // this side too. The blank time does no harm, as Shown carries none.
    return shown(DashboardSummaryMapper::fromJson(summary, QDateTime()));
}

// The three sources differ in both name and count, so an answer gives away its origin: 7 is the
// cache, 9 the server for c1, 4 the server for c2.
const QJsonObject cachedA { { "student_count", 7 }, { "next_session_name", "cached" } };
const QJsonObject backendA { { "student_count", 9 }, { "next_session_name", "backend A" } };
const QJsonObject backendB { { "student_count", 4 }, { "next_session_name", "backend B" } };
// Offline the (empty) local table's figures replace the four overlaid ones.
const QJsonObject localZeros { { "student_count", 0 }, { "course_count", 0 }, { "group_count", 0 },
    { "today_revenue", 0 } };
// This is cachedA with its 7 students turned to 0: the name proves the cache was served, the zeros
// that the local figures replaced its own.
const QJsonObject cachedAOffline { { "student_count", 0 }, { "course_count", 0 }, { "group_count", 0 },
    { "today_revenue", 0 }, { "next_session_name", "cached" } };

} // namespace

TEST_F(DashboardRepositoryTest, ServesTheCacheOfItsOwnCentreAsLongAsItMayAndNoOtherCentresEver)
{
    // Each case seeds a cache for c1 and reads for `asking`. The ages 119'000 and 120'000 ms sit
    // on both sides of the limit, so a cache of exactly 120 s already counts as stale.
    const struct
    {
        const char *name;
        qint64 cacheAgeMs;
        bool online;
        bool forced;
        bool backendFails;
        QString asking;
        // Separates two ways to the same answer: cachedA with 0 requests is a fresh cache, cachedA
        // with 1 is the fallback after the server was tried and failed.
        int requests;
        QJsonObject answer;
        const char *line;
    } cases[] = {
        { "fresh for 119 s", 119'000, true, false, false, centerA, 0, cachedA,
            "⚡ [DashboardRepo] Serving fresh cache with local overlay" },
        { "stale at 120 s", 120'000, true, false, false, centerA, 1, backendA,
            "✅ [DashboardRepo] Remote dashboard loaded & cached" },
        { "forced past a fresh cache", 1'000, true, true, false, centerA, 1, backendA,
            "✅ [DashboardRepo] Remote dashboard loaded & cached" },
        { "forced, the backend fails: the same cache", 1'000, true, true, true, centerA, 1, cachedA,
            "♻️  [DashboardRepo] Serving stale cache as fallback" },
        { "the backend fails: a cache a day old", 86'400'000, true, false, true, centerA, 1, cachedA,
            "♻️  [DashboardRepo] Serving stale cache as fallback" },
        { "offline: a cache a day old", 86'400'000, false, false, false, centerA, 0, cachedAOffline,
            "✅ [DashboardRepo] Serving cached dashboard offline with local overlay" },
        { "another centre online: its own answer", 1'000, true, false, false, centerB, 1, backendB,
            "⚠️  [DashboardRepo] Cache center mismatch (cached: c1, requested: c2)" },
        { "another centre offline: nothing", 1'000, false, false, false, centerB, 0, localZeros,
            "⚠️  [DashboardRepo] Cache center mismatch (cached: c1, requested: c2)" },
        { "another centre, the backend fails: nothing", 1'000, true, false, true, centerB, 1, {},
            "⚠️  [DashboardRepo] Cache center mismatch (cached: c1, requested: c2)" },
    };
    summaries = { { centerA, backendA }, { centerB, backendB } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        failing = c.backendFails;
        // Requests and printed lines would pile up over the loop, and a line from an earlier case
        // could then satisfy a later one.
        fake.clearRequests();
        console.clear();
        // A successful fetch stores its answer as the new cache, so cachedA has to be put back for
        // c1 before each read.
        cacheSummary(cachedA, centerA, c.cacheAgeMs);

        EXPECT_EQ(shown(summary(c.asking, c.forced)), shown(c.answer));
        const QList<FakeRequest> calls = summaryCalls();
        ASSERT_EQ(calls.size(), c.requests);
        // Cases that expect no request leave the list empty, and first() must not be called on an
        // empty list.
        if (!calls.isEmpty()) {
            EXPECT_EQ(calls.first().json(), QJsonObject({ { "p_center_id", c.asking } }));
        }
        EXPECT_TRUE(console.contains(QString::fromUtf8(c.line))) << console.lines().join('\n').toStdString();
    }
}

TEST_F(DashboardRepositoryTest, TheSummaryIsTheCentreChosenOnThisMachinesElseTheSignedInUsersCentres)
{
    // The counts are chosen so that each case has another winner: for c2 the 5 local rows beat the
    // server's 4, while for c1 the server's 9 beats the 2 local rows and backendA comes out
    // unchanged.
    addStudents(centerA, 2);
    addStudents(centerB, 5);
    summaries = { { centerA, backendA }, { centerB, backendB } };
    fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerA } });
    // Signing in comes before both reads, so in the first case the user's c1 is there to be
    // outranked, and in the second it is there to fall back on.
    await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    setOnline(true);
    const struct
    {
        const char *name;
        QString chosen;
        QString asked;
        QJsonObject answer;
    } cases[] = {
        { "the choice made here outranks the user's own centre", centerB, centerB,
            { { "student_count", 5 }, { "next_session_name", "backend B" } } },
        { "nothing chosen here: the user's centre", QString(), centerA, backendA },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With the cached text gone each case has to ask the server, whatever time and centre the
        // case before left under the other two keys.
        KeyValueStore::instance().remove(DashboardRepository::cacheDataKey);
        fake.clearRequests();
        chooseCentre(c.chosen);

        EXPECT_EQ(shown(await(repository.getDashboardSummary())), shown(c.answer));
        const QList<FakeRequest> calls = summaryCalls();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.first().json(), QJsonObject({ { "p_center_id", c.asked } }));
        // The cache is filed under the centre that was asked for, even when that id came from the
        // user and no choice is stored.
        EXPECT_EQ(KeyValueStore::instance().getString(DashboardRepository::cacheCenterKey), c.asked);
    }
}

TEST_F(DashboardRepositoryTest, WithoutAnyCacheAFailingBackendOrNoNetworkGiveTheLocalFiguresAlone)
{
    addStudents(centerA, 3);
    failing = true;
    setOnline(true);
    // With no cache to fall back on, the failed call leaves nothing to lay the figures over, so
    // the 3 local students are the one figure that shows.
    EXPECT_EQ(shown(summary(centerA)), shown(QJsonObject({ { "student_count", 3 } })))
        << "online only a larger local figure is laid over";
    // One text is expected twice, since the remote source prints the error and passes it on, and
    // the repository then prints it again before falling back.
    const QString error
        = "PostgrestException(message: summary failed, code: XX000, details: null, hint: null)";
    EXPECT_TRUE(console.contains("❌ [DashboardRemote] Error: " + error));
    EXPECT_TRUE(console.contains("❌ [DashboardRepo] Remote fetch failed: " + error));

    setOnline(false);
    EXPECT_EQ(shown(summary(centerA)),
        shown(QJsonObject({ { "student_count", 3 }, { "course_count", 0 }, { "group_count", 0 },
            { "today_revenue", 0 } })));
    EXPECT_TRUE(
        console.contains("⚠️  [DashboardRepo] No cache available offline, returning local figures only"));
    EXPECT_TRUE(console.contains("⚡ [DashboardRepo] Enriched stats: Students=3, TodayRevenue=0.0"));
}

TEST_F(DashboardRepositoryTest, TheCacheHoldsTheBackendsOwnAnswerNeverTheOverlay)
{
    setOnline(true);
    addStudents(centerA, 12);
    summaries = { { centerA,
        QJsonObject { { "student_count", 10 }, { "weekly_attendance_chart", QJsonArray {} } } } };
    // The reader sees 12 because the local rows exceed the server's 10. Were 12 stored in the
    // cache, a later fall in local rows could not bring the number down online, where the larger
    // figure wins.
    EXPECT_EQ(summary(centerA).stats.studentCount, 12);

    // The whole object is compared, so keys that the overlay has no part in, such as the empty
    // chart list, must survive the trip as well.
    EXPECT_EQ(cachedSummary(), summaries.value(centerA));
    EXPECT_EQ(KeyValueStore::instance().getString(DashboardRepository::cacheCenterKey), centerA);
    EXPECT_EQ(KeyValueStore::instance().getInt(DashboardRepository::cacheTimeKey),
        clock->now().toMSecsSinceEpoch());

    // The overlay is laid over the cache again on every read.
    addStudents(centerA, 1);
    // One minute is within the 120 s limit, so this read comes from the cache: 12 rows and 1 more
    // give 13, and the request count stays at 1.
    clock->advance(60'000);
    EXPECT_EQ(summary(centerA).stats.studentCount, 13);
    EXPECT_EQ(summaryCalls().size(), 1);
}

TEST_F(DashboardRepositoryTest, TheLocalRowsOfTheCentreOverlayTheBackendsFigures)
{
    // The rows seeded below give c1 12 students, 2 courses, 1 group and 150 revenue. Online,
    // against 10, 1, 5 and 100.5, the larger of each pair makes 12, 2, 5 and 150. Offline the same
    // rows replace 15, 3, 6 and 400 outright, even though they are smaller.
    const struct
    {
        const char *name;
        bool online;
        QString centerId;
        QJsonObject backend;
        QJsonObject expected;
    } cases[] = {
        { "a larger local count wins online", true, centerA,
            { { "student_count", 10 }, { "course_count", 1 }, { "group_count", 5 },
                { "today_revenue", 100.5 } },
            { { "student_count", 12 }, { "course_count", 2 }, { "group_count", 5 },
                { "today_revenue", 150 } } },
        { "a larger backend count stays", true, centerA,
            { { "student_count", 15 }, { "course_count", 3 }, { "group_count", 6 },
                { "today_revenue", 400 } },
            { { "student_count", 15 }, { "course_count", 3 }, { "group_count", 6 },
                { "today_revenue", 400 } } },
        { "offline the local figures replace the cached ones", false, centerA,
            { { "student_count", 15 }, { "course_count", 3 }, { "group_count", 6 },
                { "today_revenue", 400 } },
            { { "student_count", 12 }, { "course_count", 2 }, { "group_count", 1 },
                { "today_revenue", 150 } } },
        { "another centre's rows count for it alone", true, centerB, { { "student_count", 1 } },
            { { "student_count", 5 }, { "today_revenue", 70 } } },
        { "an empty centre id adds nothing", true, QString(), { { "student_count", 1 } },
            { { "student_count", 1 } } },
        { "an empty centre id adds nothing offline", false, QString(), { { "student_count", 1 } },
            { { "student_count", 1 } } },
    };
    addStudents(centerA, 12);
    addSubject(centerA);
    addSubject(centerA);
    addGroup(centerA);
    // Both payments have to fall on the clock's current local day to add up to 150, so the test
    // clock must stand at least an hour past midnight.
    addPayment(centerA, 100, clock->now().addSecs(-3600));
    addPayment(centerA, 50, clock->now());
    addStudents(centerB, 5);
    addPayment(centerB, 70, clock->now());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Age 0 keeps the cache fresh, so the online cases also take `backend` from the store and
        // need no summary set on the server. It is filed under the case's own centre, the empty id
        // included, or it would be refused as another centre's.
        cacheSummary(c.backend, c.centerId, 0);
        setOnline(c.online);
        EXPECT_EQ(shown(summary(c.centerId)), shown(c.expected));
    }
}

TEST_F(DashboardRepositoryTest, AFigureOfAnotherKindStopsTheOverlayThereAndKeepsWhatCameBefore)
{
    addStudents(centerA, 12);
    addSubject(centerA);
    addSubject(centerA);
    setOnline(true);
    // The text "1" is met twice: the overlay fails on it and logs that, then reading the summary
    // throws on the same key, so the caller gets an error and not a count of 0.
    cacheSummary({ { "student_count", 10 }, { "course_count", "1" }, { "group_count", 0 } }, centerA, 0);

    // The summary with the overlay so far is still broken: it is refused, naming the figure.
    try {
        // Getting past this call means that nothing was thrown, which the next line reports. Only
        // JsonReadError is caught, so an exception of another type fails the test too.
        summary(centerA);
        ADD_FAILURE() << "a summary with a figure given as text was served";
    } catch (const JsonReadError &error) {
        EXPECT_STREQ(error.what(), "\"course_count\" must be a number, not text");
    }
    EXPECT_TRUE(console.contains(
        "⚠️ [DashboardRepo] Local overlay failed: \"course_count\" must be a number, not text"));
}

TEST_F(DashboardRepositoryTest, WithoutADatabaseTheBackendsAnswerGoesOutAsItCame)
{
    setOnline(true);
    addStudents(centerA, 12);
    summaries = { { centerA, backendA } };
    // The 12 rows are in the fixture's database, which this repository is not given; the server's
    // 9 must come out where an overlay would have made it 12.
    DashboardRepository withoutDatabase(NetworkMonitor::instance(), nullptr);
    chooseCentre(centerA);
    EXPECT_EQ(shown(await(withoutDatabase.getDashboardSummary())), shown(backendA));
}

TEST_F(DashboardRepositoryTest, TodaysRevenueIsTheMoneyReceivedOnTheLocalCalendarDay)
{
    // The zone has to be set before the clock, because the QDateTime on the next line is built in
    // local time and 10:00 is meant as Cairo time.
    const ScopedTimeZone cairo("Africa/Cairo");
    clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    const QDate today = clock->now().date();
    // Four payments at the edges of 15 January: 1000 one second before it and 4000 at the
    // following midnight stay out, 200 at 00:00 and 30 at 23:59:59 count. The amounts share no
    // digit position, so a wrong total tells which one slipped in: 1350 would mean yesterday's.
    addPayment(centerA, 1000, QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    addPayment(centerA, 200, QDateTime(today, QTime(0, 0)));
    addPayment(centerA, 30, QDateTime(today, QTime(23, 59, 59)));
    addPayment(centerA, 4000, QDateTime(today.addDays(1), QTime(0, 0)));

    // A charge is owed, not received: it is kept without a local row and adds nothing.
    KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), centerA);
    // Registered before PaymentRepository is built, as its constructor is handed only the network
    // monitor. Sharing the fixture's database puts its payments where the summary looks for them.
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    ServiceLocator::instance().registerSingleton<SyncService>(std::make_shared<SyncService>(*database));
    PaymentRepository payments(NetworkMonitor::instance());
    Payment charge;
    charge.studentId = QStringLiteral("s1");
    charge.amount = 500;
    charge.status = PaymentStatus::pending;
    charge.paidDate = clock->now();
    await(payments.addPayment(charge));
    Payment received = charge;
    // Of the 500 owed only the 120 paid counts, so revenue follows paidAmount and not amount.
    received.paidAmount = 120;
    received.status = PaymentStatus::partial;
    await(payments.addPayment(received));

    // The test has not gone online and holds no cache, so the figure comes from local rows alone:
    // 200 + 30 + 120 = 350.
    EXPECT_EQ(summary(centerA).stats.todayRevenue, 350);
    EXPECT_TRUE(console.contains("⚡ [DashboardRepo] Enriched stats: Students=0, TodayRevenue=350.0"));
}

TEST_F(DashboardRepositoryTest, ACacheThatDoesNotReadAsASummaryCountsAsNoCache)
{
    const struct
    {
        const char *name;
        QString text;
        // Cut-off text fails to parse and is logged, whereas a list is valid JSON that merely is
        // no object, and is passed over without a line. Both end as if no cache were there.
        bool logged;
    } cases[] = {
        { "text that is no JSON", QStringLiteral("{\"student_count\": 7"), true },
        { "JSON that is a list", QStringLiteral("[{\"student_count\": 7}]"), false },
    };
    setOnline(false);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        // Stored for the empty centre id, which also takes no local figures.
        cacheSummary({}, QString(), 0);
        // The call above leaves the time and centre keys in good order and only the text is then
        // overwritten, so nothing else can be the reason the cache is refused.
        KeyValueStore::instance().setString(DashboardRepository::cacheDataKey, c.text);
        EXPECT_EQ(shown(summary(QString())), Shown {}) << "nothing, as without a cache";
        EXPECT_TRUE(console.contains(
            "⚠️  [DashboardRepo] No cache available offline, returning local figures only"));
        // Comparing the flag both ways also proves that the list case prints no failure line.
        EXPECT_EQ(
            !console.linesStartingWith("⚠️  [DashboardRepo] Failed to read cache: ").isEmpty(), c.logged);
    }
}

// Signing out or closing the window ends the screens' scope, and the repository with it, while the
// backend may still be answering; the answer must not reach into the ended repository.
TEST_F(DashboardRepositoryTest, AnAnswerArrivingAfterTheRepositoryEndedIsServedWithoutTheLocalOverlay)
{
    setOnline(true);
    addStudents(centerA, 12);
    summaries = { { centerA, backendA } };
    chooseCentre(centerA);
    // The gate keeps the reply back, which opens a gap between request and answer in which the
    // repository can be ended.
    const std::shared_ptr<FakeGate> held = fake.holdWhere([](const FakeRequest &request) {
        return request.path.endsWith(QStringLiteral("/rpc/get_dashboard_summary"));
    });
    // A separate repository on the heap, since the fixture's own member could not be destroyed in
    // the middle of a call.
    auto ending = std::make_unique<DashboardRepository>(NetworkMonitor::instance(), database);
    // A QCoro task starts running when it is called, so the read is already under way here, before
    // anything awaits it.
    QCoro::Task<DashboardSummary> reading = ending->getDashboardSummary(true);
    // Waiting runs the event loop so that the request can go out. Only once one request is held is
    // the read known to be suspended on the server's answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->waiting() == 1; }, RealTimeLimit::of(5'000)))
        << "the summary was never asked for";

    // The order is the point of the test: ending first and releasing second makes the read resume
    // with its repository already gone.
    ending.reset();
    held->release();
    // The 12 local rows would raise the server's 9 to 12 if the overlay still ran, so an unchanged
    // 9 shows that it was left out.
    EXPECT_EQ(shown(await(std::move(reading))), shown(backendA));
}
