/*
 * Writes single local rows to the backend and records locally that they arrived. Each push reads
 * its row first and stops if there is nothing to send, then puts together the outgoing record,
 * writes it, and marks the row synced as its last step. A write that throws therefore leaves the
 * row unsynced, and it can be pushed again. The kinds differ in how they choose between update and
 * insert: some look the record up beforehand, others try the update and insert when it answers
 * false.
 */
#include "features/sync/data/record_push.h"

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "features/attendance/data/attendance_local_source.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/payments/data/payment_booking.h"
#include "features/payments/data/payment_local_mapper.h"
#include "features/payments/data/payments_remote_source.h"
#include "features/rooms/data/rooms_local_source.h"
#include "features/rooms/data/rooms_remote_source.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_remote_source.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_remote_source.h"
#include "features/sync/data/synced_rows.h"
#include "shared/models/group_models.h"
#include "shared/models/payment_month.h"
#include "shared/models/schedule_models.h"

namespace {

// Takes a saved exception because co_await is not allowed inside a catch block: callers keep the
// failure, leave the block, and only then decide whether to await an update. Only a
// BackendException with code 23505 counts; any other type or code gives false.
bool isDuplicateKey(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException &error) {
        return error.code() == QLatin1String("23505");
    } catch (...) {
        return false;
    }
}

} // namespace

RecordPush::RecordPush(AppDatabase &database) : m_database(database) {}

// The name is an extra that must not hold up a payment or an attendance mark: a missing student
// row and a failed read both give an empty string.
QString RecordPush::studentName(const QString &studentId) const
{
    try {
        if (const auto row = m_database.students().selectOneOrNone(Students::id.equals(studentId)))
            return row->name;
    } catch (...) {
    }
    return {};
}

// The parameters are taken by value because the coroutine goes on using them after it suspends,
// when a caller's own variables may be gone.
QCoro::Task<> RecordPush::student(QString id, std::optional<QJsonObject> record)
{
    const std::optional<StudentData> row = m_database.students().selectOneOrNone(Students::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    QStringList subjectIds;
    // The subject links are in a table of their own, so they are collected here and handed to the
    // overlay beside the row.
    for (const StudentSubject &link : m_database.studentSubjects().select(StudentSubjects::studentId.equals(id)))
        subjectIds.append(link.subjectId);

    StudentsRemoteSource remote;
    std::optional<Student> stored;
    // Only "not found" is swallowed, and it leads to the insert below. Any other failure leaves
    // the method, so a backend that could not be read is not mistaken for one that lacks the
    // student.
    try {
        stored = co_await remote.getStudent(id);
    } catch (const RecordNotFoundException &) {
    }
    // The base is the queued copy, else the backend's record, else an empty student, and the row's
    // values are laid over it. The backend is read even when a queued copy exists, because the
    // answer also chooses between update and insert.
    Student student = record ? StudentsLocalSource::_mapToStudent(*record) : stored.value_or(Student{});
    SyncedRows::overlay(student, *row, subjectIds);
    if (stored)
        co_await remote.updateStudent(student);
    else
        co_await remote.addStudent(student);
    SyncedRows::markStudentSynced(m_database, id);
}

// Takes the same path as student(), without a link table to read.
QCoro::Task<> RecordPush::subject(QString id, std::optional<QJsonObject> record)
{
    const std::optional<SubjectData> row = m_database.subjects().selectOneOrNone(Subjects::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    SubjectsRemoteSource remote;
    std::optional<Subject> stored;
    try {
        stored = co_await remote.getSubject(id);
    } catch (const RecordNotFoundException &) {
    }
    Subject subject = record ? SubjectsLocalSource::_mapToSubject(*record) : stored.value_or(Subject{});
    SyncedRows::overlay(subject, *row);
    if (stored)
        co_await remote.updateSubject(subject);
    else
        co_await remote.addSubject(subject);
    SyncedRows::markSubjectSynced(m_database, id);
}

QCoro::Task<> RecordPush::session(QString id, std::optional<QJsonObject> record)
{
    const std::optional<Session> row = m_database.sessions().selectOneOrNone(Sessions::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    ScheduleSession slot = record ? ScheduleSession::fromJson(*record) : ScheduleSession{};
    SyncedRows::overlay(slot, *row);
    // The row keeps no teacher and no grade: without a queued copy the backend's stay.
    const QStringList kept = record ? QStringList{}
                                    : QStringList{QStringLiteral("teacher_id"), QStringLiteral("grade_level")};
    ScheduleRemoteSource remote;
    // An answer of false leads to the insert. If the slot has appeared on the backend by then, the
    // insert meets a duplicate key and the update is made once more; any other insert failure is
    // thrown on.
    if (!co_await remote.updateSession(slot, kept)) {
        std::exception_ptr failure;
        try {
            co_await remote.addSession(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!isDuplicateKey(failure))
                std::rethrow_exception(failure);
            co_await remote.updateSession(slot, kept);
        }
    }
    SyncedRows::markSessionSynced(m_database, id);
}

QCoro::Task<> RecordPush::group(QString id, std::optional<QJsonObject> record)
{
    const std::optional<GroupData> row = m_database.groups().selectOneOrNone(Groups::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    GroupsRemoteSource remote;
    std::optional<Group> stored;
    try {
        stored = co_await remote.getGroup(id);
    } catch (const RecordNotFoundException &) {
    }
    Group group = record ? Group::fromJson(*record) : stored.value_or(Group{});
    SyncedRows::overlay(group, *row);
    // Only a queued copy that lists the slots says what they are now; otherwise they stay.
    const bool carriesSlots = record && record->contains(QStringLiteral("sessions"));
    // contains() asks only whether the key is there, so a queued copy with an empty "sessions"
    // list still replaces the slots.
    if (stored) {
        co_await remote.updateGroup(group, carriesSlots ? SlotWrite::replace : SlotWrite::keep);
    } else {
        std::exception_ptr failure;
        try {
            co_await remote.addGroup(group);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!isDuplicateKey(failure))
                std::rethrow_exception(failure);
            // The lookup found no group but the insert met its key, so it is updated after all,
            // with the same choice about its slots.
            co_await remote.updateGroup(group, carriesSlots ? SlotWrite::replace : SlotWrite::keep);
        }
    }
    SyncedRows::markGroupSynced(m_database, id);
}

// A queued copy's month is kept if it parses as a month key. Otherwise the row's date decides, in
// local time: 22:30 UTC on 31 January is already 1 February in a zone three hours ahead, so the
// key is February's.
QCoro::Task<> RecordPush::payment(QString id, std::optional<QJsonObject> record)
{
    const std::optional<PaymentData> row = m_database.payments().selectOneOrNone(Payments::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    Payment payment = record ? _PaymentLocalMapper::fromMap(*record) : Payment{};
    SyncedRows::overlay(payment, *row);
    payment.studentName = studentName(row->studentId);
    // Booked on the invoice of the payment's own month, however late it is sent.
    if (!payment.monthYear || !PaymentMonth::parseKey(*payment.monthYear))
        payment.monthYear = PaymentMonth::key(row->date.toLocalTime().date());

    PaymentsRemoteSource remote;
    PaymentBooking booking(remote);
    // A payment found booked after a lost reply is kept by the backend under its own id.
    Payment stored = payment;
    // Only this copy takes the claimed id, and it is used for the update alone; the steps after it
    // work with the payment as built above.
    stored.id = PaymentSendAttempts().claimOf(id).value_or(id);
    // The order keeps one payment from being booked twice: first update it, then look for it among
    // those already booked, and send it only when both answer false.
    if (!co_await remote.updatePayment(stored) && !co_await booking.foundBooked(payment))
        co_await booking.send(payment);
    SyncedRows::markPaymentSynced(m_database, id);
}

QCoro::Task<> RecordPush::attendance(QString id, std::optional<QJsonObject> record)
{
    const std::optional<AttendanceData> row = m_database.attendance().selectOneOrNone(Attendance::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    AttendanceRecord mark = record ? AttendanceLocalSource::fromMap(*record) : AttendanceRecord{};
    SyncedRows::overlay(mark, *row);
    mark.studentName = studentName(row->studentId);

    AttendanceRemoteSource remote;
    // No lookup comes first: the update's answer of false is what leads to the insert.
    if (!co_await remote.updateAttendance(mark))
        co_await remote.addAttendance(mark);
    SyncedRows::markAttendanceSynced(m_database, id);
}

QCoro::Task<> RecordPush::room(QString id, bool isCreation)
{
    const std::optional<RoomData> row = m_database.rooms().selectOneOrNone(Rooms::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    const Room room = RoomsLocalSource::_rowToRoom(*row);
    RoomsRemoteSource remote;
    // A creation can be replayed after an earlier try already reached the backend. The insert then
    // meets a duplicate key and turns into an update, so the replay still ends with the row
    // synced.
    if (isCreation) {
        std::exception_ptr failure;
        try {
            co_await remote.addRoom(room);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!isDuplicateKey(failure))
                std::rethrow_exception(failure);
            co_await remote.updateRoom(room);
        }
    } else {
        co_await remote.updateRoom(room);
    }
    SyncedRows::markRoomSynced(m_database, id);
}
