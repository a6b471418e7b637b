#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/sync/sync_operation.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/students/data/students_data_fixture.h"
#include "platform/key_value_store.h"

// The students' data fixture (the real client against the fake backend, signed in as the owner of
// centre "c1", a real database file, a sync engine, the test clock) with the groups area's tables,
// relations and procedures: a group embeds its course and its teacher's user, a slot its room, a
// membership and a centre enrolment their student. safe_delete_group marks the group deleted;
// get_or_create_student_invoice and get_group_payment_status record their calls.
class GroupsDataTest : public StudentsDataTest
{
public:
    GroupsDataTest()
    {
        for (const char *name : { "schedules", "classrooms", "teachers", "notifications" })
            fake.table(name);
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("groups", "teacher_id", "teachers");
        fake.addForeignKey("teachers", "user_id", "users");
        fake.addForeignKey("schedules", "classroom_id", "classrooms");
        fake.addForeignKey("student_group_enrollments", "student_id", "students");
        fake.addForeignKey("student_enrollments", "student_id", "students");
        fake.table("courses").insert(
            QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "center_id", centerId } });
        // The owner's teacher record, as sign-in leaves it.
        fake.table("teachers").insert(QJsonObject { { "id", "t-owner" }, { "user_id", ownerId } });
        KeyValueStore::instance().setString("current_teacher_id", "t-owner");

        fake.registerProcedure("safe_delete_group", [this](const FakeCall &call) -> FakeReply {
            deleteCalls.append(call.params);
            fake.table("groups").update("id", call.params.value("p_group_id"),
                QJsonObject { { "deleted_at", "2026-01-15T08:00:00Z" } });
            return QJsonValue(true);
        });
        fake.registerProcedure("get_or_create_student_invoice", [this](const FakeCall &call) -> FakeReply {
            invoiceCalls.append(call.params);
            return QJsonObject { { "id", "inv-1" } };
        });
        fake.registerProcedure("get_group_payment_status", [this](const FakeCall &call) -> FakeReply {
            paymentStatusCalls.append(call.params);
            return QJsonArray { QJsonObject { { "student_id", "s1" }, { "invoice_status", "paid" },
                { "total_amount", 150 }, { "remaining", 0 } } };
        });
    }

    // A live group of course "math" in `center`; `fields` adds to or replaces its columns.
    QJsonObject addBackendGroup(const QString &id, QJsonObject fields = {}, const QString &center = centerId)
    {
        QJsonObject row { { "id", id }, { "center_id", center }, { "course_id", "math" },
            { "group_name", "مجموعة " + id }, { "status", "active" }, { "max_students", 0 },
            { "created_at", "2026-01-01T10:00:00Z" } };
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        return fake.table("groups").insert(row);
    }

    // A membership row as the backend keeps it.
    QJsonObject addBackendMembership(const QString &studentId, const QString &groupId,
        const QString &status = "active", const QString &center = centerId)
    {
        return fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId },
                { "center_id", center }, { "status", status }, { "enrollment_date", "2026-01-02" },
                { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    }

    static ScheduleSession slot(
        qint64 day, const QString &start, const QString &end, const QString &room = {})
    {
        ScheduleSession s;
        s.subjectId = "math";
        s.dayOfWeek = day;
        s.startTime = start;
        s.endTime = end;
        s.roomId = room;
        return s;
    }

    // A group of this centre as the add dialog builds it.
    static Group newGroup(const QString &id, const QString &name, QList<ScheduleSession> sessions = {})
    {
        Group g;
        g.id = id;
        g.centerId = centerId;
        g.courseId = "math";
        g.groupName = name;
        g.gradeLevel = QStringLiteral("الصف الأول الثانوي");
        g.maxStudents = 20;
        g.monthlyFee = 150;
        g.createdAt = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
        g.updatedAt = g.createdAt;
        g.sessions = std::move(sessions);
        return g;
    }

    QList<QJsonObject> rowsOf(const QString &table, const QString &column, const QJsonValue &value)
    {
        return fake.table(table).findAll(column, value);
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    template<typename T> static QString failureOf(QCoro::Task<T> task)
    {
        try {
            await(std::move(task));
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("(no failure)");
    }

    QList<QJsonObject> deleteCalls;
    QList<QJsonObject> invoiceCalls;
    QList<QJsonObject> paymentStatusCalls;
};
