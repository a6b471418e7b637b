#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "core/utils/json_write.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// Conversions between the backend's rows (related rows embedded under the relation's name) and the
// domain values. They read whatever keys a row holds and never fail on a missing key; only a value
// of the wrong kind where a field is read strictly throws JsonReadError. Rows written back carry the
// centre id.

class StudentMapper final
{
public:
    // A student row merged with its enrolment and user records. Subject ids come from
    // "student_courses" (each element's "course_id" or embedded course id), else from "subjectIds";
    // the stage and the grade level stand in for each other; the enrolment time for the creation time.
    static Student fromSupabase(const QJsonObject &row);
};

class AttendanceMapper final
{
public:
    // An attendance row with "students", "lessons" and "groups" embedded. The status is matched
    // without regard to case; an unknown status reads as present.
    static AttendanceRecord fromSupabase(const QJsonObject &row);
    // The 10 keys of an attendance row, stamped with the centre and the time of writing.
    static JsonFields toSupabase(const AttendanceRecord &record, const QString &centerId);
};

class PaymentMapper final
{
public:
    // A row of "invoice_payments" with its invoice under "student_invoices"; `studentNames` maps a
    // student id to the name shown. The month label is the Arabic month of the invoice ("غير محدد"
    // outside 1 to 12) and the key "YYYY-MM"; an invoice without month or year takes the current ones.
    static Payment fromInvoicePayment(const QJsonObject &row, const QHash<QString, QString> &studentNames);
};

class ScheduleMapper final
{
public:
    // A row of "schedules" with its course, teacher, room and group embedded. Times are cut to
    // "HH:MM". Prints how the status was read to the console.
    static ScheduleSession fromSupabase(const QJsonObject &row);
    // The timetable row without an id (an insert takes the backend's, an update names the row apart
    // from this map). An empty teacher or room is written as null; "group_id" only for a slot in a group.
    static JsonFields toSupabase(const ScheduleSession &session, const QString &centerId);

private:
    static qint64 _parseDayOfWeek(const QJsonValue &value);
};

class SubjectMapper final
{
public:
    // Whether a written subject row creates the course or updates an existing one.
    enum class Write { create, update };

    static Subject fromSupabase(const QJsonObject &row);
    // The course row. A new course gets a generated "code" (the first three Latin capitals or
    // digits of its name, "-" and five digits of the clock); an update leaves the key out, so the
    // backend keeps the code the course already has.
    static JsonFields toSupabase(const Subject &subject, const QString &centerId, Write write);

private:
    static QString _generateCode(const QString &name);
};

class RoomMapper final
{
public:
    // A row of the backend's "rooms". The capacity may come as text; an unknown status reads as
    // maintenance (Room::fromJson, for "classrooms", reads it as available).
    static Room fromSupabase(const QJsonObject &row);
};

class ExpenseMapper final
{
public:
    // An expense row. Rows this mapper wrote carry a class word in "expense_type" and
    // "title - description" in "description": the title and the description are taken back apart,
    // so an expense read and written again stays as it was.
    static Expense fromSupabase(const QJsonObject &row);
    // The 6 keys of an expense row: the category's class as "expense_type", the date as
    // "YYYY-MM-DD", the title and the description joined by " - ".
    static JsonFields toSupabase(const Expense &expense, const QString &centerId);

private:
    static ExpenseCategory _parseCategory(const QJsonValue &value);
};
