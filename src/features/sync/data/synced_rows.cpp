/*
 * Copies local table rows onto model objects field by field, and sets the synced flag of a row
 * found by its id. The overlay overloads leave alone the model fields they do not assign, so a row
 * can be laid over an object that already holds more than the table does. The mark methods share
 * one template and differ only in table and id column. Neither half calls the other: an overlay
 * never changes the database.
 */
#include "features/sync/data/synced_rows.h"

#include "core/database/app_database.h"
#include "core/utils/enum_names.h"

namespace {

// A stored name the enum does not know gives the fallback instead of an error, so one odd value
// does not stop the whole row.
template<typename E>
E enumOr(const QString &name, E fallback)
{
    return enumFromName<E>(name).value_or(fallback);
}

template<typename TableType, typename Column>
void markSynced(TableType &table, const Column &idColumn, const QString &id)
{
    // Only the flag is set in the companion, as the update is meant to leave the row's other
    // columns alone.
    typename TableType::Companion changes;
    changes.isSynced = true;
    table.update(changes, idColumn.equals(id));
}

} // namespace

void SyncedRows::overlay(Student &student, const StudentData &row, const QStringList &subjectIds)
{
    student.id = row.id;
    student.name = row.name;
    student.phone = row.phone;
    student.email = row.email;
    student.imageUrl = row.imageUrl;
    student.address = row.address;
    student.stage = row.stage;
    student.parentPhone = row.parentPhone;
    student.createdAt = row.createdAt;
    student.lastAttendance = row.lastAttendance;
    // The subject ids come from the caller, not from the student row, and replace the whole list:
    // an empty list clears it.
    student.subjectIds = subjectIds;
    student.status = enumOr(row.status, StudentStatus::active);
}

void SyncedRows::overlay(Subject &subject, const SubjectData &row)
{
    subject.id = row.id;
    subject.name = row.name;
    subject.description = row.description;
    subject.fee = row.monthlyFee;
    subject.isActive = row.isActive;
}

void SyncedRows::overlay(ScheduleSession &slot, const Session &row)
{
    slot.id = row.id;
    slot.subjectId = row.subjectId;
    slot.roomId = row.roomId;
    // A row without a group leaves the slot's own group in place: a slot already holding "g1"
    // keeps it.
    if (row.groupId)
        slot.groupId = row.groupId;
    slot.dayOfWeek = row.dayOfWeek;
    slot.startTime = row.startTime;
    slot.endTime = row.endTime;
    slot.status = enumOr(row.status, SessionStatus::scheduled);
}

void SyncedRows::overlay(Group &group, const GroupData &row)
{
    group.id = row.id;
    group.centerId = row.centerId;
    group.courseId = row.courseId;
    group.groupName = row.groupName;
    group.groupCode = row.groupCode;
    group.gradeLevel = row.gradeLevel;
    group.description = row.description;
    group.maxStudents = row.maxStudents;
    group.currentStudents = row.currentStudents;
    group.monthlyFee = row.monthlyFee;
    group.status = enumOr(row.status, GroupStatus::active);
    group.isActive = row.isActive;
    // The row's updatedAt stands in only when the group has no creation time: a group created in
    // March whose row changed in May keeps March.
    if (!group.createdAt.isValid())
        group.createdAt = row.updatedAt;
    group.updatedAt = row.updatedAt;
}

void SyncedRows::overlay(Payment &payment, const PaymentData &row)
{
    payment.id = row.id;
    payment.studentId = row.studentId;
    payment.amount = row.amount;
    // The row holds one amount and one date, and each fills two fields: a row of 500 gives amount
    // 500 and paidAmount 500, with the status fixed as paid.
    payment.paidAmount = row.amount;
    payment.method = enumOr(row.type, PaymentMethod::cash);
    payment.status = PaymentStatus::paid;
    payment.dueDate = row.date;
    payment.paidDate = row.date;
    payment.notes = row.description;
}

void SyncedRows::overlay(AttendanceRecord &record, const AttendanceData &row)
{
    record.id = row.id;
    record.studentId = row.studentId;
    // An empty session id becomes null, so both forms of "no session" look the same afterwards;
    // the notes below are treated likewise.
    record.sessionId = row.sessionId && !row.sessionId->isEmpty() ? row.sessionId : std::nullopt;
    // Same instant, but the calendar day can change: 22:30 UTC becomes 01:30 of the next day at
    // UTC+3.
    record.date = row.date.toLocalTime();
    record.status = enumOr(row.status, AttendanceStatus::absent);
    record.notes = row.notes && !row.notes->isEmpty() ? row.notes : std::nullopt;
    record.checkInTime = row.checkInTime;
    record.checkOutTime = row.checkOutTime;
}

void SyncedRows::markStudentSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.students(), Students::id, id);
}

void SyncedRows::markSubjectSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.subjects(), Subjects::id, id);
}

void SyncedRows::markSessionSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.sessions(), Sessions::id, id);
}

void SyncedRows::markGroupSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.groups(), Groups::id, id);
}

void SyncedRows::markPaymentSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.payments(), Payments::id, id);
}

void SyncedRows::markRoomSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.rooms(), Rooms::id, id);
}

void SyncedRows::markAttendanceSynced(AppDatabase &database, const QString &id)
{
    markSynced(database.attendance(), Attendance::id, id);
}
