#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

#include "core/monitoring/app_logger.h"
#include "core/utils/wire_formats.h"
#include "features/groups/data/groups_data_fixture.h"
#include "features/sync/data/sync_pull.h"
#include "features/sync/data/sync_queue_runner.h"
#include "features/sync/data/sync_table_push.h"
#include "platform/async.h"

// The groups' data fixture (the real client against the fake backend, signed in as the owner of
// centre "c1", a real database file, the test clock) with the engine's three stages added as the
// program's start-up adds them, the students roster procedure, and the invoice procedures of the
// backend: one invoice per student, month and year; a payment is one invoice_payments row.
class SyncStagesTest : public GroupsDataTest
{
public:
    SyncStagesTest()
    {
        for (const char *name : {"invoice_payments", "student_invoices", "expenses", "parents", "teacher_courses", "lessons",
                                 "subjects"})
            fake.table(name);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("students", "parent_id", "parents");
        fake.addForeignKey("teacher_courses", "course_id", "courses");
        fake.addForeignKey("schedules", "course_id", "courses");
        fake.addForeignKey("schedules", "group_id", "groups");
        // Attendance as the pull reads it: a calendar day, with its student, lesson and group.
        fake.table("attendance").setDateColumns({"date"});
        fake.addForeignKey("attendance", "student_id", "students");
        fake.addForeignKey("attendance", "lesson_id", "lessons");
        fake.addForeignKey("attendance", "group_id", "groups");
        fake.addForeignKey("lessons", "subject_id", "subjects");
        fake.registerProcedure("notify_group_schedule_change", [](const FakeCall &) { return FakeReply(); });
        registerRoster();
        fake.registerProcedure("get_or_create_student_invoice", [this](const FakeCall &call) -> FakeReply {
            return QJsonObject{{"invoice_id", invoiceFor(call.params.value("p_student_id").toString(),
                                                         call.params.value("p_month").toInt(),
                                                         call.params.value("p_year").toInt())},
                               {"total_amount", 250},
                               {"paid_amount", 0},
                               {"remaining", 250},
                               {"status", "pending"}};
        });
        fake.registerProcedure("add_payment_to_invoice", [this](const FakeCall &call) -> FakeReply {
            addPaymentCalls.append(call.params);
            fake.table("invoice_payments")
                .insert(QJsonObject{{"invoice_id", call.params.value("p_invoice_id")},
                                    {"amount", call.params.value("p_amount")},
                                    {"payment_method", call.params.value("p_method")},
                                    {"notes", call.params.value("p_notes")},
                                    {"paid_at", WireFormats::isoDateTime(Clock::instance().now())}});
            return FakeReply::empty();
        });
        fake.registerProcedure("undo_payment_from_invoice", [this](const FakeCall &call) -> FakeReply {
            if (fake.table("invoice_payments").remove("id", call.params.value("p_payment_id")) == 0)
                return FakeReply::error(400, "P0002", "Payment not found");
            return FakeReply::empty();
        });
        sync->addStage(std::make_shared<SyncQueueRunner>());
        sync->addStage(std::make_shared<SyncTablePush>());
        sync->addStage(std::make_shared<SyncPull>());
    }

    QString invoiceFor(const QString &studentId, int month, int year)
    {
        const QString id = QStringLiteral("inv-%1-%2-%3").arg(studentId).arg(year).arg(month);
        if (!fake.table("student_invoices").find("id", id))
            fake.table("student_invoices")
                .insert(QJsonObject{{"id", id}, {"student_id", studentId}, {"center_id", centerId}, {"month", month},
                                    {"year", year}, {"status", "pending"}, {"discount_amount", 0}});
        return id;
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
            QTest::qWait(5);
            clock->advance(1'000);
        }
        ASSERT_TRUE(*ended);
    }

    bool waitForLine(const QString &prefix)
    {
        return QTest::qWaitFor([&] { return !console.linesStartingWith(prefix).isEmpty(); }, 5000);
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
        database->students().insert(StudentData{id, centerId, name, "01000000001", {}, {}, {}, "", "الصف الأول الثانوي",
                                                "active", clock->now(), {}, false, updatedAt});
    }
    void addUnsyncedGroup(const QString &id)
    {
        database->groups().insert(GroupData{id, centerId, "math", "مجموعة " + id, {}, {}, {}, 20, 0, 150.0, "active",
                                            true, {}, "group", "monthly", false, updatedAt});
    }
    void addUnsyncedPayment(const QString &id, const QString &studentId, const QDateTime &date,
                            const QString &method = "cash")
    {
        database->payments().insert(PaymentData{id, centerId, studentId, 200, method, date, {}, false, updatedAt});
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
    QList<QJsonObject> addPaymentCalls;
};
