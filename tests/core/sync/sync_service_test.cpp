/*
 * Runs a SyncService against a fake backend, a test clock and a SQLite file, and checks when
 * synchronisation starts, what a run does and when local data may be wiped. The fixture holds the
 * shared pieces; the tests build an engine on them, sign in and wait for runFinished. Sign-ins,
 * clock ticks, reconnects, queued changes and direct calls of syncAll() all lead to the same kind
 * of run, so the tests tell runs apart by a running total and by the console lines they leave.
 * Recording stages added to the engine show a run from inside.
 */
#include "core/sync/sync_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/local_storage_status.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/read_only_file.h"
#include "support/real_time_limit.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

namespace {

const QString starting = "🔄 Starting sync...";
const QString completed = "✅ Sync completed successfully";
const QString skipping = "⚠️ Sync already in progress, skipping...";

// A stage standing in for the queue runner and the pushes: it records what it saw and can fail or
// mark everything synced.
class RecordingStage final : public SyncStage
{
public:
    // Takes its snapshot before anything else, so the fields are filled in even when the stage
    // then fails. A failure text takes precedence over marksSynced: the exception leaves before
    // any row or queue entry is touched.
    QCoro::Task<> run(SyncService &engine) override
    {
        ++runs;
        statusSeen = engine.status();
        wasRunning = engine.isRunning();
        pendingSeen = engine.queue().getPendingOperations().size();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        if (marksSynced) {
            StudentsCompanion synced;
            synced.isSynced = true;
            engine.database().students().update(synced, Students::isSynced.equals(false));
            // Rows and queue are counted separately as unsynced, so both must be cleared before
            // unsyncedChanges() is empty.
            engine.discardQueuedOperations();
        }
        co_return;
    }

    int runs = 0;
    std::optional<SyncStatus> statusSeen;
    bool wasRunning = false;
    qsizetype pendingSeen = 0;
    bool marksSynced = false;
    QString failure;
};

// Gives each test one registered owner, one centre and an open database, but no engine and no
// session: the order of sign-in and engine start is what several tests are about.
class SyncServiceTest : public ::testing::Test
{
protected:
    // The centre in the user's metadata and the row in the table share the id c1, and the row is
    // active and approved, so the centre check of an ordinary run finds nothing to freeze.
    SyncServiceTest()
    {
        ownerId = fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", "c1" } });
        fake.table("centers").insert(
            QJsonObject { { "id", "c1" }, { "is_active", true }, { "approval_status", "approved" } });
    }

    // Returns the engine only once initialize() has finished. Each call uses the fixture's one
    // database, which is how a second engine finds the queue a first one stored there. The
    // caller's pointer is destroyed at the end of the test body, before db.
    std::unique_ptr<SyncService> makeEngine()
    {
        auto made = std::make_unique<SyncService>(db);
        await(made->initialize());
        return made;
    }
    void signIn() { await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1")); }
    void signOut() { await(SupabaseClientManager::auth().signOut()); }
    static void setOnline(bool online) { TestEnvironment::setOnline(online); }
    // Waits (in real time, for the fake's answers) until `count` runs have ended.
    static bool waitForRuns(QSignalSpy &runs, int count)
    {
        // The count is the total since the spy was made, not a number of further runs, and more
        // runs than asked for also satisfy it. Tests that must exclude an extra run compare
        // runs.count() afterwards. The wait keeps the event loop turning, which lets the replies
        // arrive.
        return QTest::qWaitFor([&] { return runs.count() >= count; }, RealTimeLimit::of(5000));
    }
    // Writes to the database directly, past the engine, so the row waits without triggering a run.
    void addUnsyncedStudent(const QString &id) { db.students().insert(minimalStudent(id)); }
    int linesWith(const QString &line) const { return int(console.lines().count(line)); }
    bool printedStart(const QString &start) const
    {
        return std::any_of(console.lines().cbegin(), console.lines().cend(),
            [&](const QString &line) { return line.startsWith(start); });
    }

    // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
    // the test clock is there before the rest, and backendClient, which is given fake, comes after
    // it and goes before it.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backendClient { fake };
    QString ownerId;
    AppDatabase db { TestEnvironment::tempPath() + "/kestrova.sqlite" };
    ConsoleCapture console;
};

} // namespace

TEST_F(SyncServiceTest, ASignInRunsAtOnceAndThenEveryFiveMinutesUntilSignOut)
{
    auto engine = makeEngine();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    EXPECT_FALSE(engine->isPeriodicSyncActive());

    signIn();
    ASSERT_TRUE(waitForRuns(runs, 1));
    EXPECT_EQ(engine->status(), SyncStatus::Success);
    EXPECT_EQ(console.lines().filter("sync", Qt::CaseInsensitive), (QStringList { starting, completed }));
    EXPECT_TRUE(engine->isPeriodicSyncActive());

    // Stops one second short of the period, where no second run may have started; the next 1000 ms
    // complete it exactly and bring run 2, and a further whole period brings run 3.
    clock->advance(SyncService::periodMs - 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.count(), 1);
    clock->advance(1000);
    ASSERT_TRUE(waitForRuns(runs, 2));
    clock->advance(SyncService::periodMs);
    ASSERT_TRUE(waitForRuns(runs, 3));

    signOut();
    EXPECT_FALSE(engine->isPeriodicSyncActive());
    // Due timers fire inside advance(): a tick would have started a run by now.
    clock->advance(3 * SyncService::periodMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(runs.count(), 3) << "no tick after the sign-out";

    signIn();
    ASSERT_TRUE(waitForRuns(runs, 4)) << "a later sign-in runs at once";
    EXPECT_TRUE(engine->isPeriodicSyncActive());
}

TEST_F(SyncServiceTest, ASessionRestoredAtStartUpCountsAsASignIn)
{
    signIn();
    // The next start of the program: the stored session comes back before the engine starts.
    FakeBackendClient::restart();
    ASSERT_TRUE(SupabaseClientManager::currentUser().has_value());

    auto engine = makeEngine();
    // The spy is made after initialize() has returned, yet must count the start-up run:
    // initialize() starts that run without waiting for its end.
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    EXPECT_TRUE(engine->isPeriodicSyncActive());
    clock->advance(SyncService::periodMs);
    ASSERT_TRUE(waitForRuns(runs, 2));
}

TEST_F(SyncServiceTest, NothingRunsWithoutASignedInUser)
{
    auto engine = makeEngine();
    // Nobody is signed in, so the call returns before the centre check: the status stays Idle and
    // the backend gets no request for the centres.
    await(engine->syncAll());
    EXPECT_EQ(console.lines(), QStringList { "⚠️ Cannot sync: User not logged in" });
    EXPECT_EQ(engine->status(), SyncStatus::Idle);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/centers").isEmpty());
}

TEST_F(SyncServiceTest, AReconnectRunsOnlyWhenSomethingWaits)
{
    auto engine = makeEngine();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    signIn();
    ASSERT_TRUE(waitForRuns(runs, 1));
    setOnline(false);
    console.clear();

    // The reconnect's scan runs at once when the monitor tells its listeners.
    setOnline(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(console.lines().filter("Global Sync Listener"),
        (QStringList {
            "📶 [Global Sync Listener] Reconnected to Internet! Scanning local DB for unsynced changes...",
            "ℹ️ [Global Sync Listener] No unsynced changes found upon reconnect." }));
    EXPECT_EQ(runs.count(), 1);

    // The cases build on each other, because no stage takes anything from the queue. The first
    // leaves one operation behind, so the second, which adds one row and no operation, expects 1
    // record and 1 operation.
    const struct
    {
        const char *name;
        int rows;
        int operations;
        QString detected;
    } cases[] = {
        { "one queued operation", 0, 1,
            "🚀 [Global Sync Listener] Detected 0 unsynced records & 1 queued operations! Triggering automatic sync..." },
        { "an unsynced row besides it", 1, 0,
            "🚀 [Global Sync Listener] Detected 1 unsynced records & 1 queued operations! Triggering automatic sync..." },
    };
    int expectedRuns = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The additions are made offline, where queuing starts no run, so the run that follows can
        // only come from the reconnect.
        setOnline(false);
        for (int i = 0; i < c.rows; ++i)
            addUnsyncedStudent("s" + QString::number(i));
        for (int i = 0; i < c.operations; ++i)
            engine->addSyncOperation(SyncOperation::pending(SyncOperationType::Update, "students", "s9", {}));
        console.clear();
        setOnline(true);
        ASSERT_TRUE(waitForRuns(runs, ++expectedRuns));
        EXPECT_TRUE(console.lines().contains(c.detected)) << console.lines().join('\n').toStdString();
        EXPECT_EQ(linesWith(starting), 1);
    }
}

TEST_F(SyncServiceTest, AQueuedChangeRunsAtOnceOnlyWhenOnline)
{
    setOnline(true);
    auto engine = makeEngine();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    signIn();
    ASSERT_TRUE(waitForRuns(runs, 1));
    QSignalSpy changed(engine.get(), &ChangeNotifier::changed);
    console.clear();

    engine->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Delete, "payments", "p1", { { "id", "p1" } }));
    // Only the first two lines are compared, since the run started by the operation may already
    // have added its own.
    EXPECT_EQ(console.lines().mid(0, 2),
        (QStringList { "📦 [Global Sync Listener] Operation added (delete -> payments). Pending count: 1",
            "🌐 [Global Sync Listener] Online state confirmed! Executing synchronization immediately..." }));
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(waitForRuns(runs, 2));
    EXPECT_EQ(engine->queue().pendingCount(), 1) << "no stage took it: it stays queued";

    setOnline(false);
    console.clear();
    engine->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Create, "students", "s1", { { "id", "s1" } }));
    // A finished run sets the pending count to the number of unsynced rows, here 0, leaving out
    // the operation still queued. The new operation raises it to 1, while the queue itself now
    // holds 2.
    EXPECT_EQ(console.lines(),
        QStringList { "📦 [Global Sync Listener] Operation added (create -> students). Pending count: 1" })
        << "the last run's count replaced the sum";
    EXPECT_EQ(engine->pendingChangesCount(), 1);
    EXPECT_FALSE(engine->isRunning()) << "offline: queued, no run";
    EXPECT_EQ(runs.count(), 2);
    EXPECT_EQ(engine->queue().pendingCount(), 2);
}

TEST_F(SyncServiceTest, TheQueueSurvivesARestartOfTheEngine)
{
    {
        // The inner block destroys this engine before the next one opens the same database, so
        // what the second one finds can only come from storage. Nobody is signed in, so no run
        // takes part.
        auto engine = makeEngine();
        engine->addSyncOperation(
            SyncOperation::pending(SyncOperationType::Create, "students", "s1", { { "id", "s1" } }));
        engine->addSyncOperation(
            SyncOperation::pending(SyncOperationType::Update, "invoices", "i1", { { "id", "i1" } }));
    }
    auto restarted = makeEngine();
    ASSERT_EQ(restarted->queue().pendingCount(), 2);
    EXPECT_EQ(restarted->queue().operations().at(0).recordId, "s1");
    EXPECT_EQ(restarted->queue().operations().at(1).tableName, "invoices");
    EXPECT_EQ(restarted->unsyncedChanges().queuedOperations, 2);
}

TEST_F(SyncServiceTest, TheRunExecutesItsStagesWhileItsStatusSaysSyncing)
{
    auto engine = makeEngine();
    auto stage = std::make_shared<RecordingStage>();
    engine->addStage(stage);
    engine->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Create, "students", "s1", { { "id", "s1" } }));
    addUnsyncedStudent("s1");
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));

    EXPECT_EQ(stage->runs, 1);
    EXPECT_EQ(stage->statusSeen, SyncStatus::Syncing);
    EXPECT_TRUE(stage->wasRunning);
    EXPECT_EQ(stage->pendingSeen, 1) << "the queued operation is handed to the run";
    EXPECT_EQ(engine->status(), SyncStatus::Success);
    // The 1 is the student row. The queued operation is still there too, but is not part of this
    // count, which would otherwise be 2.
    EXPECT_EQ(engine->pendingChangesCount(), 1) << "a fresh count after success";

    stage->failure = "push refused";
    console.clear();
    // The stage's exception does not reach the caller: syncAll() ends normally and the failure
    // shows in the status and on the console, with the text of the exception.
    await(engine->syncAll());
    EXPECT_EQ(engine->status(), SyncStatus::Failed);
    EXPECT_TRUE(console.lines().contains("❌ Sync failed: push refused"));
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(SyncServiceTest, TwoTriggersAtOnceGiveOneRun)
{
    auto engine = makeEngine();
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    auto stage = std::make_shared<RecordingStage>();
    engine->addStage(stage);
    console.clear();

    // The second request arrives while the first still waits for the centre check.
    Async::start(engine->syncAll());
    Async::start(engine->syncAll());
    ASSERT_TRUE(waitForRuns(runs, 2));
    EXPECT_FALSE(engine->isRunning()) << "the second request was turned away, not queued";
    EXPECT_EQ(stage->runs, 1);
    EXPECT_EQ(linesWith(starting), 1);
    EXPECT_EQ(linesWith(skipping), 1);
    // waitForRuns() would accept a third run; the exact total shows that the refused request emits
    // no runFinished.
    EXPECT_EQ(runs.count(), 2);
}

TEST_F(SyncServiceTest, TheCentreCheckFreezesOnlyAnApprovedCentre)
{
    // broadcast is the value the listeners must hear, with nullopt for no call; flag is the cached
    // frozen state expected after the run. An inactive centre freezes only with the status
    // approved, so pending, rejected, terminated and absent statuses all broadcast false. An
    // is_active that is null decides nothing and leaves the cache as it was.
    const struct
    {
        const char *name;
        QJsonValue isActive;
        QJsonValue status;
        std::optional<bool> broadcast;
        bool flag;
    } cases[] = {
        { "approved and suspended", false, "approved", true, true },
        { "approved and active", true, "approved", false, false },
        { "pending and not yet active", false, "pending", false, false },
        { "rejected", false, "rejected", false, false },
        { "terminated", false, "terminated", false, false },
        { "no status and inactive", false, QJsonValue::Undefined, false, false },
        { "an active flag that is not a boolean", QJsonValue::Null, "approved", std::nullopt, true },
    };
    auto engine = makeEngine();
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    int expectedRuns = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject row { { "id", "c1" }, { "is_active", c.isActive } };
        if (!c.status.isUndefined())
            row.insert("approval_status", c.status);
        fake.table("centers").setRows(QJsonArray { row });
        // Starting each case from true makes a false afterwards proof that the run cleared the
        // flag, and a true in the last case proof that it was left alone.
        LocalCacheService::instance().setCenterFrozen(true);
        QObject context;
        QList<bool> heard;
        engine->onFreezeStateChanged(&context, [&](bool frozen) { heard << frozen; });
        console.clear();

        Async::start(engine->syncAll());
        ASSERT_TRUE(waitForRuns(runs, ++expectedRuns));
        QCoreApplication::processEvents();
        EXPECT_EQ(heard, c.broadcast ? QList<bool> { *c.broadcast } : QList<bool> {});
        EXPECT_EQ(LocalCacheService::instance().isCenterFrozen(), c.flag);
        EXPECT_EQ(console.lines().contains("🚫 [Kill Switch] Center is suspended! Freezing app..."),
            c.broadcast == true);
        EXPECT_TRUE(console.lines().contains(starting)) << "a frozen centre still synchronises";
    }
}

TEST_F(SyncServiceTest, AFailedCentreCheckChangesNothingAndTheRunGoesOn)
{
    auto engine = makeEngine();
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    QObject context;
    QList<bool> heard;
    engine->onFreezeStateChanged(&context, [&](bool frozen) { heard << frozen; });
    console.clear();

    fake.failRoute(
        "GET", "/rest/v1/centers", 500, QJsonObject { { "code", "XX000" }, { "message", "boom" } });
    await(engine->syncAll());
    QCoreApplication::processEvents();
    ASSERT_FALSE(console.lines().isEmpty());
    // The check comes before the rest of the run, so its error is the first line, ahead of the
    // start message.
    EXPECT_TRUE(console.lines().first().startsWith("⚠️ Error checking center status: "));
    EXPECT_TRUE(console.lines().contains(completed));
    EXPECT_TRUE(heard.isEmpty());

    // A check that never answers gives up after its time limit instead of holding every later run.
    fake.clearRouteRules();
    fake.stallRoute("GET", "/rest/v1/centers");
    console.clear();
    Async::start(engine->syncAll());
    EXPECT_TRUE(engine->isRunning());
    // Moves the test clock as far as the limit, so the stalled request is given up without a real
    // wait of 30 seconds.
    clock->advance(30'000);
    ASSERT_TRUE(waitForRuns(runs, 3));
    EXPECT_TRUE(printedStart("⚠️ Error checking center status: "));
    EXPECT_FALSE(engine->isRunning());
}

TEST_F(SyncServiceTest, ResolvesTheCentreFromTheSavedIdThenTheMetadata)
{
    auto engine = makeEngine();
    EXPECT_EQ(CenterScope::currentCenterId(), std::nullopt) << "nobody signed in, nothing saved";
    signIn();
    KeyValueStore::instance().setString("selected_center_id", "saved");
    EXPECT_EQ(CenterScope::currentCenterId(), "saved");
    KeyValueStore::instance().setString("selected_center_id", "");
    EXPECT_EQ(CenterScope::currentCenterId(), "c1") << "an empty saved id falls back on the metadata";

    fake.setUserMetadata(ownerId, QJsonObject { { "default_center_id", "d1" } });
    // The refresh brings the metadata changed on the backend into the session; the user signed in
    // earlier still carries the old values.
    await(SupabaseClientManager::auth().refreshSession());
    EXPECT_EQ(CenterScope::currentCenterId(), "d1");

    fake.setUserMetadata(ownerId, QJsonObject { { "center_id", 7 }, { "default_center_id", "d2" } });
    await(SupabaseClientManager::auth().refreshSession());
    EXPECT_EQ(CenterScope::currentCenterId(), "d2") << "a centre id that is not text counts as absent";
}

TEST_F(SyncServiceTest, ASignOutWipeIsAllowedOnceEverythingIsPushed)
{
    auto engine = makeEngine();
    setOnline(true);
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    int asked = 0;
    // Refuses on purpose: a confirmWipe() that returns true cannot owe it to this callback, and
    // the counter shows whether it was asked.
    engine->setWipeConfirmation([&](WipeCause, UnsyncedChanges) -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    });

    EXPECT_TRUE(await(engine->confirmWipe(WipeCause::SignOut))) << "nothing unsynced: no question";
    EXPECT_EQ(runs.count(), 1) << "and nothing to push";

    auto stage = std::make_shared<RecordingStage>();
    stage->marksSynced = true;
    engine->addStage(stage);
    addUnsyncedStudent("s1");
    engine->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Create, "students", "s1", { { "id", "s1" } }));
    // Waiting here lets the run mark s1 as synced and empty the queue before s2 is added;
    // otherwise that run could take s2 along and leave nothing for the wipe to push.
    ASSERT_TRUE(waitForRuns(runs, 2));
    addUnsyncedStudent("s2");
    EXPECT_EQ(engine->unsyncedChanges().total(), 1);

    // One row is left, so confirmWipe() first runs a synchronisation. The stage marks s2 as
    // synced, nothing remains, and the answer is yes without a question.
    EXPECT_TRUE(await(engine->confirmWipe(WipeCause::SignOut)));
    EXPECT_EQ(stage->runs, 2) << "pushed first";
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(engine->unsyncedChanges().isEmpty());
}

TEST_F(SyncServiceTest, AWipeThatWouldLoseChangesWaitsForTheUsersAnswer)
{
    auto engine = makeEngine();
    signIn();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    ASSERT_TRUE(waitForRuns(runs, 1));
    // No stage is added in this test, so a run pushes nothing and the two rows and one operation
    // stay unsynced until the queue is discarded at the end.
    addUnsyncedStudent("s1");
    addUnsyncedStudent("s2");
    engine->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Update, "invoices", "i1", { { "id", "i1" } }));

    EXPECT_FALSE(await(engine->confirmWipe(WipeCause::SignOut))) << "nobody to ask: the data stays";

    QList<std::pair<WipeCause, UnsyncedChanges>> questions;
    bool answer = false;
    // answer is captured by reference, so changing it later changes the reply of the callback
    // already set.
    engine->setWipeConfirmation([&](WipeCause cause, UnsyncedChanges remaining) -> QCoro::Task<bool> {
        questions.append({ cause, remaining });
        co_return answer;
    });
    EXPECT_FALSE(await(engine->confirmWipe(WipeCause::SignOut)));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().second.unsyncedRows, 2);
    EXPECT_EQ(questions.first().second.queuedOperations, 1);

    // Offline nothing can be pushed; for another account's sign-in nothing may be.
    setOnline(false);
    answer = true;
    // The sign-out attempts may have added runs of their own, so the total is taken just before
    // the call that must add none.
    const int runsBefore = int(runs.count());
    EXPECT_TRUE(await(engine->confirmWipe(WipeCause::NewUserOrCenter)));
    EXPECT_EQ(questions.last().first, WipeCause::NewUserOrCenter);
    EXPECT_EQ(runs.count(), runsBefore);

    engine->discardQueuedOperations();
    EXPECT_EQ(engine->queue().pendingCount(), 0);
    EXPECT_FALSE(KeyValueStore::instance().contains("sync_queue"));
}

TEST_F(SyncServiceTest, ACountThatFailsIsUnknownNeverZero)
{
    // A database whose table pages were overwritten: it opens, but reading the rows fails.
    const QString path = TestEnvironment::tempPath() + "/damaged.sqlite";
    {
        AppDatabase filled(path);
        filled.students().insert(minimalStudent("s1"));
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The first two pages, 8192 bytes, stay intact so that the file still opens; everything
        // after them is overwritten at the same length. The size check makes sure that there is
        // more than one page to damage.
        constexpr qint64 pageSize = 4096;
        ASSERT_GT(file.size(), 3 * pageSize);
        file.seek(2 * pageSize);
        file.write(QByteArray(file.size() - 2 * pageSize, char(0x5a)));
    }
    AppDatabase damaged(path);
    SyncService engine(damaged);
    await(engine.initialize());
    QSignalSpy runs(&engine, &SyncService::runFinished);
    signIn();
    ASSERT_TRUE(waitForRuns(runs, 1));

    EXPECT_EQ(engine.status(), SyncStatus::Failed);
    EXPECT_FALSE(console.lines().contains(completed));
    EXPECT_TRUE(printedStart("❌ Sync failed: "));
    const UnsyncedChanges left = engine.unsyncedChanges();
    EXPECT_FALSE(left.isCountKnown);
    EXPECT_FALSE(left.isEmpty()) << "what cannot be counted may be lost";

    // A wipe therefore asks, and a consent given to a count covers no unknown loss.
    QList<UnsyncedChanges> asked;
    engine.setWipeConfirmation([&](WipeCause, UnsyncedChanges remaining) -> QCoro::Task<bool> {
        asked << remaining;
        co_return false;
    });
    EXPECT_FALSE(await(engine.confirmWipe(WipeCause::NewUserOrCenter)));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_FALSE(asked.first().isCountKnown);
    // Consent to losing 5 rows says nothing about an unknown number, whereas consent to an unknown
    // loss covers one.
    EXPECT_FALSE(left.isCoveredBy(UnsyncedChanges { 5, 0 }));
    UnsyncedChanges unknown;
    unknown.isCountKnown = false;
    EXPECT_TRUE(left.isCoveredBy(unknown));
    engine.dispose();
}

TEST_F(SyncServiceTest, AQueueTheDatabaseCannotKeepFailsTheRun)
{
    auto engine = makeEngine();
    QSignalSpy runs(engine.get(), &SyncService::runFinished);
    setOnline(true);
    signIn();
    ASSERT_TRUE(waitForRuns(runs, 1));
    ASSERT_EQ(engine->status(), SyncStatus::Success);

    // A SQLite trigger that aborts each insert into the table: the queue can no longer be saved,
    // while reading and the other tables go on working.
    db.execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    engine->addSyncOperation(SyncOperation::pending(
        SyncOperationType::Create, "expenses", "e-1", SyncOperation::recordData("e-1")));
    ASSERT_TRUE(waitForRuns(runs, 2));

    EXPECT_EQ(engine->status(), SyncStatus::Failed);
    EXPECT_TRUE(printedStart("❌ [SyncQueue] The queue of unsent changes could not be saved: "));
    EXPECT_TRUE(printedStart("❌ Sync failed: The queue of unsent changes could not be saved: "));
    EXPECT_EQ(linesWith(completed), 1) << "only the first run, before the database refused";
    EXPECT_EQ(engine->queue().pendingCount(), 1) << "the change is still held for this run";
}
