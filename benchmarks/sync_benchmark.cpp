// How the cost of a synchronisation run grows with its work, against the in-process fake backend on
// this machine, with the program's real preferences file and database on disk: the queue runner
// sending 100 and then 1,000 queued slot creations (each one an update that finds no slot and an
// insert), each the median of 20 runs. Beside each, the same requests sent bare through the
// backend client (the fake's answering time and the transport), whose median is subtracted to give
// the program's own cost per operation (at most 2 ms). The ratio of the two runs stays near 10 (at
// most 11): the stored queue must not make each operation cost more as the queue grows. Then the
// pull writing a roster of 5,000 students in its one transaction. Fails when a figure is over its
// bound, or when a run leaves the backend other slots than the bare requests do.
//
// Built with the test support (the fake backend, the test environment); run by hand (fewer runs with
// KESTROVA_BENCHMARK_RUNS):
//   ./build/benchmarks/sync_benchmark

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_service.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "features/students/data/students_remote_source.h"
#include "features/students/data/students_sync.h"
#include "features/sync/data/synced_tables.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_students_roster.h"
#include "support/test_environment.h"

namespace {

constexpr const char *centerId = "c1";

int runCount()
{
    const int runs = qEnvironmentVariableIntValue("KESTROVA_BENCHMARK_RUNS");
    return runs > 0 ? runs : 20;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The preferences file on disk, as the program keeps it.
std::shared_ptr<KeyValueStore> preferencesOnDisk()
{
    auto store
        = std::make_shared<SettingsKeyValueStore>(TestEnvironment::tempPath() + "/kestrova_preferences.ini");
    KeyValueStore::setInstance(store);
    store->setString("language_code", "ar");
    store->setString("selected_center_id", centerId);
    return store;
}

class SyncBenchmark : public ::testing::Test
{
protected:
    SyncBenchmark()
    {
        for (const char *name :
            { "schedules", "courses", "centers", "students", "student_enrollments", "users" })
            fake.table(name);
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        // The fake scans a table's rows for every request; rows of other centres, put back before
        // every measurement, make each one meet a table of the same size.
        for (int i = 0; i < 1'000; ++i)
            others.append(QJsonObject { { "id", QStringLiteral("other-%1").arg(i) }, { "center_id", "c2" },
                { "course_id", "math" } });
        SyncedTables::registerAll(engine.tables());
    }

    QList<Session> slotRows(int count, const QString &prefix)
    {
        QList<Session> rows;
        for (int i = 0; i < count; ++i)
            rows.append(Session { prefix + QString::number(i), centerId, "math", "", {}, i % 7, "10:00",
                "11:00", "scheduled", false, clock->now() });
        return rows;
    }

    // Queues the slot creations, their rows waiting unsynced (not timed), sends them and gives the
    // milliseconds.
    double pushQueued(const QList<Session> &rows)
    {
        fake.table("schedules").setRows(others);
        QList<SyncOperation> operations;
        database.batch([&](Batch &batch) { batch.insertAll(database.sessions(), rows); });
        for (const Session &row : rows)
            operations.append(SyncOperation::pending(
                SyncOperationType::Create, "sessions", row.id, SyncOperation::recordData(row.id)));
        engine.queue().addOperations(operations);
        QElapsedTimer timer;
        timer.start();
        await(SyncQueueRunner().run(engine), 600'000);
        const double ms = msSince(timer);
        if (!engine.queue().operations().isEmpty())
            ADD_FAILURE() << engine.queue().operations().size() << " operations were left queued";
        expectTheSlotsSent(rows, "the run");
        forgetTheRun();
        return ms;
    }

    // The same requests sent bare through the backend client: an update that finds no slot, then
    // the insert.
    double sendBare(const QList<Session> &rows)
    {
        fake.table("schedules").setRows(others);
        QElapsedTimer timer;
        timer.start();
        ScheduleRemoteSource remote;
        for (const Session &row : rows) {
            ScheduleSession slot;
            slot.id = row.id;
            slot.subjectId = row.subjectId;
            slot.roomId = row.roomId;
            slot.dayOfWeek = row.dayOfWeek;
            slot.startTime = row.startTime;
            slot.endTime = row.endTime;
            QCoro::Task<bool> update = remote.updateSession(slot, { "teacher_id", "grade_level" });
            if (!await(std::move(update)))
                await(remote.addSession(slot));
        }
        const double ms = msSince(timer);
        expectTheSlotsSent(rows, "the bare requests");
        forgetTheRun();
        return ms;
    }

    // The backend holds the other centre's rows and each slot sent, once: a run measures the work
    // the bare requests do.
    void expectTheSlotsSent(const QList<Session> &rows, const char *sender)
    {
        QStringList held;
        for (const QJsonObject &row : fake.table("schedules").rowList()) {
            if (row.value("center_id").toString() != u"c2")
                held.append(row.value("id").toString());
        }
        QStringList sent;
        for (const Session &row : rows)
            sent.append(row.id);
        held.sort();
        sent.sort();
        EXPECT_EQ(held, sent) << sender << " left the backend other slots than those sent";
        EXPECT_EQ(fake.table("schedules").rowList().size(), others.size() + rows.size()) << sender;
    }

    // The fake records every request and the console capture every line: over 40 runs of up to
    // 2,000 requests each they held hundreds of megabytes that the program never would.
    void forgetTheRun()
    {
        fake.clearRequests();
        console.clear();
    }

    struct Figures
    {
        double run = 0;
        double bare = 0;
    };

    Figures measure(int count)
    {
        std::vector<double> runs;
        std::vector<double> bare;
        for (int run = 0; run < runCount(); ++run) {
            const QList<Session> rows = slotRows(count, QStringLiteral("r%1-%2-").arg(count).arg(run));
            runs.push_back(pushQueued(rows));
            bare.push_back(sendBare(rows));
        }
        const Figures figures { median(runs), median(bare) };
        std::printf("%4d queued operations: run median %8.1f ms, bare requests %8.1f ms (ratio %4.2f); "
                    "own cost %5.2f ms per operation (at most 2)\n",
            count, figures.run, figures.bare, figures.run / figures.bare,
            (figures.run - figures.bare) / count);
        std::fflush(stdout);
        return figures;
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    QList<QJsonObject> rosterCalls;
    QJsonArray others;
    std::shared_ptr<KeyValueStore> preferences = preferencesOnDisk();
    AppDatabase database { TestEnvironment::tempPath() + "/kestrova.sqlite" };
    SyncService engine { database };
    ConsoleCapture console;
};

} // namespace

TEST_F(SyncBenchmark, PushOfQueuedOperationsAndPullOfStudents)
{
    pushQueued(slotRows(20, "warm-"));
    std::printf("%d runs each; preferences and database on disk in %s\n", runCount(),
        qPrintable(TestEnvironment::tempPath()));
    const Figures hundred = measure(100);
    const Figures thousand = measure(1'000);
    EXPECT_LE((hundred.run - hundred.bare) / 100, 2.0) << "own cost per operation of 100, ms";
    EXPECT_LE((thousand.run - thousand.bare) / 1'000, 2.0) << "own cost per operation of 1000, ms";
    std::printf("1000 against 100 operations: %5.2f (at most 11)\n", thousand.run / hundred.run);
    EXPECT_LE(thousand.run / hundred.run, 11.0);
    // The fake's answers slow down as its table fills (it scans the rows for each request); the
    // program's own cost, the bare requests taken away, is what must not grow faster than the work.
    const double ownGrowth = (thousand.run - thousand.bare) / (hundred.run - hundred.bare);
    std::printf("1000 against 100 operations, the program's own cost: %5.2f (at most 11)\n", ownGrowth);
    EXPECT_LE(ownGrowth, 11.0);
    std::printf(
        "1000 against 100 operations, the bare requests alone: %5.2f\n", thousand.bare / hundred.bare);

    for (int i = 0; i < 5'000; ++i)
        FakeStudentsRoster::addStudent(
            fake, QStringLiteral("student-%1").arg(i), QStringLiteral("طالب %1").arg(i), centerId);
    const QList<Student> roster = await(StudentsRemoteSource().getStudents(), 600'000);
    QElapsedTimer timer;
    timer.start();
    StudentsSync::writeStudents(engine, centerId, roster);
    std::printf("pull of 5000 students, written:  %8.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    EXPECT_EQ(database.students().count(Students::isSynced.equals(true)), 5'000);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.0f MB\n", double(usage.ru_maxrss) / 1024);
}
