#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

#include "core/monitoring/app_logger.h"
#include "core/sync/sync_pull.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_table_push.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/sync/data/synced_tables.h"
#include "platform/async.h"
#include "support/fake_attendance.h"
#include "support/fake_invoices.h"
#include "support/real_time_limit.h"

// The groups' data fixture (the real client against the fake backend, signed in as the owner of
// centre "c1", a real database file, the test clock) with the engine's tables and three stages given as
// the program's start-up gives them, the students roster procedure, and the backend's invoices.
class SyncStagesTest : public GroupsDataTest
{
public:
    SyncStagesTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "expenses", "parents",
                 "teacher_courses", "lessons", "subjects" })
            fake.table(name);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("students", "parent_id", "parents");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.addForeignKey("schedules", "course_id", "courses");
        fake.addForeignKey("schedules", "group_id", "groups");
        FakeAttendance::declareTable(fake);
        fake.registerProcedure("notify_group_schedule_change", [](const FakeCall &) { return FakeReply(); });
        registerRoster();
        equip(*sync);
    }

    // The tables and the three stages, as the program's start-up gives them to its engine.
    static void equip(SyncService &engine)
    {
        SyncedTables::registerAll(engine.tables());
        engine.addStage(std::make_shared<SyncQueueRunner>());
        engine.addStage(std::make_shared<SyncTablePush>());
        engine.addStage(std::make_shared<SyncPull>());
    }

    // Starts a run as a trigger does; the flag turns true when it has ended.
    std::shared_ptr<bool> startRun()
    {
        auto ended = std::make_shared<bool>(false);
        Async::start([](std::shared_ptr<SyncService> engine, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await engine->syncAll();
            *done = true;
        }(sync, ended));
        return ended;
    }
    void runSync() { await(sync->syncAll()); }
    // A run whose operations may wait for their retries: the clock moves on while it goes.
    void runSyncLettingRetriesPass()
    {
        const std::shared_ptr<bool> ended = startRun();
        for (int step = 0; step < 300 && !*ended; ++step) {
            ASSERT_TRUE(FakeBackendClient::waitForAnswers());
            clock->advance(1'000);
        }
        ASSERT_TRUE(*ended);
    }

    bool waitForLine(const QString &prefix)
    {
        return QTest::qWaitFor(
            [&] { return !console.linesStartingWith(prefix).isEmpty(); }, RealTimeLimit::of(5000));
    }

    // Requests that reached a table or procedure of the backend, the centre check left out.
    QList<FakeRequest> dataRequests() const
    {
        QList<FakeRequest> found;
        for (const FakeRequest &request : fake.requestsTo("", "/rest/v1")) {
            if (request.path != QLatin1String("/rest/v1/centers"))
                found.append(request);
        }
        return found;
    }

    // A local row as a repository leaves it after a change the backend has not taken.
    void addUnsyncedStudent(const QString &id, const QString &name)
    {
        database->students().insert(StudentData { id, centerId, name, "01000000001", {}, {}, {}, "",
            "الصف الأول الثانوي", "active", clock->now(), {}, false, updatedAt });
    }
    void addUnsyncedGroup(const QString &id)
    {
        database->groups().insert(GroupData { id, centerId, "math", "مجموعة " + id, {}, {}, {}, 20, 0, 150.0,
            "active", true, {}, "group", "monthly", false, updatedAt });
    }
    void addUnsyncedPayment(
        const QString &id, const QString &studentId, const QDateTime &date, const QString &method = "cash")
    {
        database->payments().insert(
            PaymentData { id, centerId, studentId, 200, method, date, {}, false, updatedAt });
    }

    QStringList warnings() const
    {
        QStringList found;
        for (const LogEntry &entry : AppLogger::getAllLogs()) {
            if (entry.level == LogLevel::warning)
                found.append(entry.message);
        }
        return found;
    }

    // A time the rows were changed at, apart from the clock, so a write of updatedAt shows.
    const QDateTime updatedAt = QDateTime(QDate(2026, 1, 2), QTime(8, 0));
    FakeInvoices invoices { fake, centerId };
};
