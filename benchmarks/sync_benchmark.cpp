// How the cost of a synchronisation run grows with its work, against the in-process fake backend on
// this machine: the queue runner sending 100 and then 1,000 queued slot creations (each one an
// update that finds no slot and an insert), and the pull writing a roster of 5,000 students in its
// one transaction (the fake's roster read before it is not timed). It prints the times and the
// ratio of the two pushes, which should stay near 10 (at most 12): the persisted queue must not
// make each operation cost more as the queue grows.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/sync_benchmark

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/database/app_database.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_service.h"
#include "features/students/data/students_remote_source.h"
#include "features/students/data/students_sync.h"
#include "features/sync/data/synced_tables.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_students_roster.h"
#include "support/test_environment.h"

namespace {

constexpr const char *centerId = "c1";

class SyncBenchmark : public ::testing::Test
{
protected:
    SyncBenchmark()
    {
        for (const char *name : {"schedules", "courses", "centers", "students", "student_enrollments", "users"})
            fake.table(name);
        fake.table("centers").insert(QJsonObject{{"id", centerId}, {"is_active", true}, {"approval_status", "approved"}});
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        fake.createUser("owner@center.test", "secret1", QJsonObject{{"center_id", centerId}});
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        SyncedTables::registerAll(engine.tables());
    }

    // Queues `count` slot creations whose rows wait unsynced, sends them and gives the milliseconds.
    double pushQueued(int count, const QString &prefix)
    {
        for (int i = 0; i < count; ++i) {
            const QString id = prefix + QString::number(i);
            database.sessions().insert(Session{id, centerId, "math", "", {}, i % 7, "10:00", "11:00", "scheduled",
                                               false, clock->now()});
            engine.queue().addOperation(
                SyncOperation::pending(SyncOperationType::Create, "sessions", id, SyncOperation::recordData(id)));
        }
        QElapsedTimer timer;
        timer.start();
        await(SyncQueueRunner().run(engine), 600'000);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!engine.queue().operations().isEmpty())
            ADD_FAILURE() << engine.queue().operations().size() << " operations were left queued";
        return ms;
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend{fake};
    QList<QJsonObject> rosterCalls;
    AppDatabase database{TestEnvironment::tempPath() + "/sync-benchmark.sqlite"};
    SyncService engine{database};
    ConsoleCapture console;
};

} // namespace

TEST_F(SyncBenchmark, PushOfQueuedOperationsAndPullOfStudents)
{
    // The fake scans a table's rows for every request; rows of other centres make both pushes meet a
    // table of about the same size, so the ratio shows the engine's growth, not the fake's.
    QJsonArray others;
    for (int i = 0; i < 1'000; ++i)
        others.append(QJsonObject{{"id", QStringLiteral("other-%1").arg(i)}, {"center_id", "c2"}, {"course_id", "math"}});
    fake.table("schedules").setRows(others);
    pushQueued(20, "warm-");
    const double hundred = pushQueued(100, "a-");
    std::printf("push of 100 queued operations:   %8.1f ms\n", hundred);
    std::fflush(stdout);
    const double thousand = pushQueued(1'000, "b-");
    std::printf("push of 1000 queued operations:  %8.1f ms\n", thousand);
    std::printf("ratio:                           %8.2f (at most 12)\n", thousand / hundred);

    for (int i = 0; i < 5'000; ++i)
        FakeStudentsRoster::addStudent(fake, QStringLiteral("student-%1").arg(i), QStringLiteral("طالب %1").arg(i),
                                       centerId);
    const QList<Student> roster = await(StudentsRemoteSource().getStudents(), 600'000);
    QElapsedTimer timer;
    timer.start();
    StudentsSync::writeStudents(engine, centerId, roster);
    std::printf("pull of 5000 students, written:  %8.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    EXPECT_EQ(database.students().count(Students::isSynced.equals(true)), 5'000);
}
