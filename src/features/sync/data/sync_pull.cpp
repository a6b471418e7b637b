/*
 * Copies the backend's records into the local database, one kind after another. Each kind
 * downloads its whole list before it opens a transaction, so no transaction stays open while the
 * network is awaited. Local work wins over the download: a row with unsent changes is left alone,
 * and so is a record whose delete is still queued, except that enrollments check only for unsent
 * changes. A kind that cannot be read or fully written answers false and the next one still runs,
 * while a refused local write is thrown through all levels and ends the pull.
 */
#include "features/sync/data/sync_pull.h"

#include <QPointer>
#include <QSet>

#include <stdexcept>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/enum_names.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_remote_source.h"
#include "features/groups/data/groups_remote_source.h"
#include "features/payments/data/payments_remote_source.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "features/students/data/students_remote_source.h"
#include "features/subjects/data/subjects_remote_source.h"
#include "features/sync/data/queued_record.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

// After a record could not be written: a write the machine refused (read-only, full disk) stops
// the pull, since every later write would meet it too; any other failure is the record's own.
void rethrowIfStorageFailure()
{
    // Works on the exception being handled at the moment, so it may be called only from inside a
    // catch block: a bare throw with nothing being handled terminates the program.
    if (isLocalStorageFailure(std::current_exception()))
        throw;
}

// Whether the pull may write the record: its local row carries no change of its own and no
// delete of it waits in the queue.
template<typename TableType, typename IdColumn>
bool mayWrite(const TableType &table, const IdColumn &id, const QString &recordId, const SyncQueue &queue,
              const QStringList &entityNames)
{
    // The queue has to be asked as well as the table. A record deleted here may have no local row
    // left, and the test below would then allow it to be written back before its delete is sent.
    if (QueuedRecord::hasPendingDelete(queue, entityNames, recordId))
        return false;
    const auto local = table.selectOneOrNone(id.equals(recordId));
    // A record unknown here may be written, and a synced row may be replaced; only a row with
    // unsent changes is kept.
    return !local || local->isSynced;
}

} // namespace

QCoro::Task<> SyncPull::run(SyncService &engine)
{
    co_await _pullChanges(engine);
}

// Can end in three ways: normally when every kind succeeded, with an exception when something
// failed, or silently when the engine was destroyed on the way.
QCoro::Task<> SyncPull::_pullChanges(SyncService &engine)
{
    Console::print(QStringLiteral("📥 Pulling changes from server..."));
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    // The centre is read once and passed down, so the rows of one pull carry the same centre id
    // even if the current centre changes during a download.
    if (!centerId || centerId->isEmpty()) {
        Console::print(QStringLiteral("❌ Error pulling changes: Center ID not found"));
        throw NoCenterException(QStringLiteral("Center ID not found"));
    }
    // The engine can be destroyed while a kind is being awaited. The pointer then turns null, and
    // the checks before each later kind keep a dead engine from being passed on.
    QPointer<SyncService> alive(&engine);
    // Every kind is tried, so one that fails keeps no other from this machine; the pull as a whole
    // succeeds only when every kind was read and written.
    QStringList failed;
    const auto note = [&failed](bool pulled, const char *kind) {
        if (!pulled)
            failed << QLatin1String(kind);
    };
    try {
        note(co_await _pullStudents(engine, *centerId), "students");
        if (alive)
            note(co_await _pullSubjects(engine, *centerId), "subjects");
        if (alive)
            note(co_await _pullSessions(engine, *centerId), "sessions");
        if (alive)
            note(co_await _pullGroups(engine, *centerId), "groups");
        if (alive)
            note(co_await _pullEnrollments(engine), "group enrollments");
        if (alive)
            note(co_await _pullPayments(engine, *centerId), "payments");
        if (alive)
            note(co_await _pullAttendance(engine, *centerId), "attendance");
    } catch (...) {
        // Kinds report their ordinary failures as false, so what arrives here is a failure such as
        // a refused local write. The kinds not yet reached are left out.
        Console::print(QStringLiteral("❌ Error pulling changes: ") + currentError());
        throw;
    }
    // With the engine gone the later kinds were skipped, so neither success nor failure is
    // reported.
    if (!alive)
        co_return;
    if (!failed.isEmpty()) {
        // If subjects and payments failed, the text reads "not every kind was pulled: subjects,
        // payments". The kinds that worked keep what they wrote, as each has its own transaction.
        const QString text = QStringLiteral("not every kind was pulled: ") + failed.join(QStringLiteral(", "));
        Console::print(QStringLiteral("❌ Error pulling changes: ") + text);
        throw std::runtime_error(text.toStdString());
    }
    Console::print(QStringLiteral("✅ Pull completed successfully"));
}

// Reading and writing have separate try blocks: a failed download simply answers false, while a
// failed write is first checked for a storage failure that has to end the whole pull.
QCoro::Task<bool> SyncPull::_pullStudents(SyncService &engine, QString centerId)
{
    QList<Student> students;
    try {
        students = co_await StudentsRemoteSource().getStudents();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullStudents: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(students.size())
                   + QStringLiteral(" students from server..."));
    try {
        co_return _writeStudents(engine, centerId, students);
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullStudents: ") + currentError());
        rethrowIfStorageFailure();
    }
    // Reached only after a write failure that was not the storage's.
    co_return false;
}

// Writes the list in one transaction but catches failures per student, so one bad record does not
// undo the others. A storage failure is thrown out of the transaction instead.
bool SyncPull::_writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students)
{
    AppDatabase &db = engine.database();
    const QStringList names{QStringLiteral("students")};
    bool allWritten = true;
    db.transaction([&] {
        // One time for the whole batch, so all students written by this pull share the same
        // updatedAt.
        const QDateTime now = Clock::instance().now();
        for (const Student &student : students) {
            try {
                const auto local = db.students().selectOneOrNone(Students::id.equals(student.id));
                // The same rule as mayWrite, written out because the local row is needed again
                // below to choose between update and insert.
                if ((local && !local->isSynced) || QueuedRecord::hasPendingDelete(engine.queue(), names, student.id))
                    continue;
                StudentsCompanion row;
                row.centerId = centerId;
                row.name = student.name;
                row.phone = student.phone;
                row.parentPhone = student.parentPhone ? student.parentPhone : student.parentId;
                row.email = student.email;
                row.imageUrl = student.imageUrl;
                row.address = student.address;
                row.stage = student.stage;
                row.status = enumName(student.status);
                row.lastAttendance = student.lastAttendance;
                row.isSynced = true;
                row.updatedAt = now;
                // A student already here gets new values for the columns set above, but createdAt
                // and the subject links are written only for a student who is new to this machine.
                if (local) {
                    db.students().update(row, Students::id.equals(student.id));
                    continue;
                }
                row.id = student.id;
                row.createdAt = student.createdAt;
                db.students().insert(row);
                for (const QString &subjectId : student.subjectIds)
                    db.studentSubjects().insert(StudentSubject{student.id, subjectId});
            } catch (...) {
                Console::print(QStringLiteral("Error pulling student ") + student.id + QStringLiteral(": ")
                               + currentError());
                rethrowIfStorageFailure();
                // The loop goes on, but the kind counts as failed: if one student of 200 cannot be
                // written, the others are still stored and the pull ends by naming "students".
                allWritten = false;
            }
        }
    });
    return allWritten;
}

QCoro::Task<bool> SyncPull::_pullSubjects(SyncService &engine, QString centerId)
{
    QList<Subject> subjects;
    try {
        subjects = co_await SubjectsRemoteSource().getSubjects();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullSubjects: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(subjects.size())
                   + QStringLiteral(" subjects from server..."));
    AppDatabase &db = engine.database();
    // A subject's delete may be queued under either name, and a match on one of them is enough to
    // keep the record from being written.
    const QStringList names{QStringLiteral("subjects"), QStringLiteral("courses")};
    bool allWritten = true;
    // Catches what the loop's own try does not keep: a failure of the transaction itself, and a
    // storage failure thrown on from a record, which is then thrown once more to end the pull.
    try {
        db.transaction([&] {
            const QDateTime now = Clock::instance().now();
            for (const Subject &subject : std::as_const(subjects)) {
                try {
                    if (!mayWrite(db.subjects(), Subjects::id, subject.id, engine.queue(), names))
                        continue;
                    // The values go in by position, so a change to the order of SubjectData's
                    // fields has to be followed here.
                    db.subjects().insertOrUpdate(SubjectData{subject.id, centerId, subject.name, subject.description,
                                                             subject.fee, subject.isActive, true, now});
                } catch (...) {
                    Console::print(QStringLiteral("Error pulling subject ") + subject.id + QStringLiteral(": ")
                                   + currentError());
                    rethrowIfStorageFailure();
                    allWritten = false;
                }
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullSubjects: ") + currentError());
        rethrowIfStorageFailure();
        allWritten = false;
    }
    co_return allWritten;
}

QCoro::Task<bool> SyncPull::_pullSessions(SyncService &engine, QString centerId)
{
    QList<ScheduleSession> sessions;
    try {
        sessions = co_await ScheduleRemoteSource().getSessions();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullSessions: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(sessions.size())
                   + QStringLiteral(" sessions from server..."));
    AppDatabase &db = engine.database();
    // Two names again: a slot's delete can wait in the queue as "sessions" or as "schedules".
    const QStringList names{QStringLiteral("sessions"), QStringLiteral("schedules")};
    bool allWritten = true;
    try {
        db.transaction([&] {
            const QDateTime now = Clock::instance().now();
            for (const ScheduleSession &slot : std::as_const(sessions)) {
                try {
                    if (!mayWrite(db.sessions(), Sessions::id, slot.id, engine.queue(), names))
                        continue;
                    // A companion is used rather than a complete row because it lets a column stay
                    // unset, which the group id below relies on.
                    SessionsCompanion row;
                    row.id = slot.id;
                    row.centerId = centerId;
                    row.subjectId = slot.subjectId;
                    row.roomId = slot.roomId;
                    row.dayOfWeek = slot.dayOfWeek;
                    row.startTime = slot.startTime;
                    row.endTime = slot.endTime;
                    row.status = enumName(slot.status);
                    // The slot's group, so that offline its session lists the group's members; a
                    // slot the backend gives without one keeps the local row's.
                    if (slot.groupId && !slot.groupId->isEmpty())
                        row.groupId = slot.groupId;
                    row.isSynced = true;
                    row.updatedAt = now;
                    db.sessions().insertOrUpdate(row);
                } catch (...) {
                    Console::print(QStringLiteral("Error pulling session ") + slot.id + QStringLiteral(": ")
                                   + currentError());
                    rethrowIfStorageFailure();
                    // A slot that fails is passed over and the rest are still written, but the
                    // answer becomes false.
                    allWritten = false;
                }
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullSessions: ") + currentError());
        rethrowIfStorageFailure();
        allWritten = false;
    }
    co_return allWritten;
}

// Unlike the other kinds that write record by record, the loop has no try of its own: the first
// group that fails leaves the transaction and the whole kind answers false.
QCoro::Task<bool> SyncPull::_pullGroups(SyncService &engine, QString centerId)
{
    Console::print(QStringLiteral("📥 Pulling groups from server..."));
    AppDatabase &db = engine.database();
    const QStringList names{QStringLiteral("groups")};
    try {
        // Download and write share one try block here, so both kinds of failure end in the same
        // handler.
        const QList<Group> groups = co_await GroupsRemoteSource().getGroups();
        // All or none: a row that fails undoes the groups of this pull.
        db.transaction([&] {
            for (const Group &group : groups) {
                // A group skipped for a local change or a waiting delete is no failure, and the
                // kind can still answer true.
                if (!mayWrite(db.groups(), Groups::id, group.id, engine.queue(), names))
                    continue;
                GroupsCompanion row;
                row.id = group.id;
                row.centerId = centerId;
                row.courseId = group.courseId;
                row.groupName = group.groupName;
                row.groupCode = group.groupCode;
                row.gradeLevel = group.gradeLevel;
                row.description = group.description;
                row.maxStudents = group.maxStudents;
                row.currentStudents = group.currentStudents;
                row.monthlyFee = group.monthlyFee;
                row.status = enumName(group.status);
                row.isActive = group.isActive;
                row.isSynced = true;
                // This is the backend's own time of change, not the time of the pull that the
                // other kinds store.
                row.updatedAt = group.updatedAt;
                db.groups().insertOrUpdate(row);
            }
        });
        // Counts the groups received, including those that were skipped.
        Console::print(QStringLiteral("✅ Pulled ") + QString::number(groups.size()) + QStringLiteral(" groups."));
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullGroups: ") + currentError());
        rethrowIfStorageFailure();
        co_return false;
    }
    co_return true;
}

// The time is taken before the request goes out. A membership written on this machine while the
// list is on its way may be absent from it, and this time is what shows that the row is too new to
// be ended for that.
QCoro::Task<bool> SyncPull::_pullEnrollments(SyncService &engine)
{
    // The database keeps whole seconds: a row written during this second counts as written after the read.
    QDateTime readFrom = Clock::instance().now();
    // Say the read starts at 10:15:30.7 and a row is written at 10:15:30.9, stored as 10:15:30.
    // Against the uncut time it would look older than the read and be ended; against 10:15:30 it
    // is not earlier, so it stays.
    readFrom.setTime(QTime(readFrom.time().hour(), readFrom.time().minute(), readFrom.time().second()));
    QList<StudentGroupEnrollment> enrollments;
    try {
        enrollments = co_await GroupsRemoteSource().getActiveEnrollments();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullEnrollments: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(enrollments.size())
                   + QStringLiteral(" group enrollments from server..."));
    try {
        _writeEnrollments(engine.database(), enrollments, readFrom);
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullEnrollments: ") + currentError());
        rethrowIfStorageFailure();
        co_return false;
    }
    co_return true;
}

// Brings the local memberships in line with the backend's list of active ones in two passes: the
// first writes those listed, the second ends those no longer listed. Both are in one transaction,
// so a failure leaves the memberships as they were.
void SyncPull::_writeEnrollments(AppDatabase &db, const QList<StudentGroupEnrollment> &enrollments,
                                 const QDateTime &readFrom)
{
    const QString active = QStringLiteral("active");
    db.transaction([&] {
        // The ids with unsent changes are collected in one query, which saves a lookup for each
        // membership in the loop.
        QSet<QString> unsynced;
        for (const GroupEnrollment &row : db.groupEnrollments().select(GroupEnrollments::isSynced.equals(false)))
            unsynced.insert(row.id);
        const QDateTime now = Clock::instance().now();
        QSet<QString> listed;
        for (const StudentGroupEnrollment &enrollment : enrollments) {
            // Noted before the skip below, so the set holds every id the backend sent, whether or
            // not its row is written.
            listed.insert(enrollment.id);
            // A membership changed here and not yet sent keeps the change.
            if (unsynced.contains(enrollment.id))
                continue;
            db.groupEnrollments().insertOrUpdate(GroupEnrollment{enrollment.id, enrollment.groupId, enrollment.studentId,
                                                                 WireFormats::isoDateTime(enrollment.enrollmentDate),
                                                                 enumName(enrollment.status), true, now});
        }
        // Only the status and the time are set. The synced mark is not touched, so ending a
        // membership here does not make it a local change waiting to be sent.
        GroupEnrollmentsCompanion ended;
        ended.status = QStringLiteral("withdrawn");
        ended.updatedAt = now;
        // Only synced, active rows are looked at: unsent changes stay out of it, and memberships
        // that have already ended are not stamped with a new time.
        for (const GroupEnrollment &row : db.groupEnrollments().select(GroupEnrollments::isSynced.equals(true)
                                                                       && GroupEnrollments::status.equals(active))) {
            // Both conditions are needed: absent from the list, and last written before the read
            // began. An empty list therefore ends every synced active membership older than the
            // read.
            if (!listed.contains(row.id) && row.updatedAt < readFrom)
                db.groupEnrollments().update(ended, GroupEnrollments::id.equals(row.id));
        }
    });
}

// Follows the same course as _pullSubjects: download, then one transaction with a try around each
// record.
QCoro::Task<bool> SyncPull::_pullPayments(SyncService &engine, QString centerId)
{
    QList<Payment> payments;
    try {
        payments = co_await PaymentsRemoteSource().getPayments();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullPayments: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(payments.size())
                   + QStringLiteral(" payments from server..."));
    AppDatabase &db = engine.database();
    // Payments are queued under a single name, so one entry is enough for the delete check.
    const QStringList names{QStringLiteral("payments")};
    bool allWritten = true;
    try {
        db.transaction([&] {
            const QDateTime now = Clock::instance().now();
            for (const Payment &payment : std::as_const(payments)) {
                try {
                    if (!mayWrite(db.payments(), Payments::id, payment.id, engine.queue(), names))
                        continue;
                    // A payment that comes without a paid date is stored with the time of this
                    // pull.
                    db.payments().insertOrUpdate(PaymentData{payment.id, centerId, payment.studentId, payment.amount,
                                                             enumName(payment.method), payment.paidDate.value_or(now),
                                                             payment.notes, true, now});
                } catch (...) {
                    Console::print(QStringLiteral("Error pulling payment ") + payment.id + QStringLiteral(": ")
                                   + currentError());
                    // A refused write leaves the loop and the transaction here; other failures
                    // cost only this one payment.
                    rethrowIfStorageFailure();
                    allWritten = false;
                }
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullPayments: ") + currentError());
        rethrowIfStorageFailure();
        // The transaction as a whole failed for a reason other than the storage, so the kind is
        // reported as not pulled.
        allWritten = false;
    }
    co_return allWritten;
}

// The last kind of a pull. Its answer is collected like the others, so a failure here still makes
// the whole pull fail at the end.
QCoro::Task<bool> SyncPull::_pullAttendance(SyncService &engine, QString centerId)
{
    QList<AttendanceRecord> records;
    try {
        records = co_await AttendanceRemoteSource().getAttendance();
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullAttendance: ") + currentError());
        co_return false;
    }
    Console::print(QStringLiteral("Pulling ") + QString::number(records.size())
                   + QStringLiteral(" attendance records from server..."));
    AppDatabase &db = engine.database();
    const QStringList names{QStringLiteral("attendance")};
    bool allWritten = true;
    try {
        db.transaction([&] {
            const QDateTime now = Clock::instance().now();
            for (const AttendanceRecord &record : std::as_const(records)) {
                try {
                    // A mark changed here and not yet sent is kept, and so is the absence of one
                    // whose delete is still waiting in the queue.
                    if (!mayWrite(db.attendance(), Attendance::id, record.id, engine.queue(), names))
                        continue;
                    db.attendance().insertOrUpdate(AttendanceData{record.id, centerId, record.studentId,
                                                                  record.sessionId, record.date,
                                                                  enumName(record.status), record.notes,
                                                                  record.checkInTime, record.checkOutTime, true, now});
                } catch (...) {
                    Console::print(QStringLiteral("Error pulling attendance ") + record.id + QStringLiteral(": ")
                                   + currentError());
                    rethrowIfStorageFailure();
                    // The flag is captured by reference, so it keeps its value after the
                    // transaction's lambda has returned.
                    allWritten = false;
                }
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullAttendance: ") + currentError());
        rethrowIfStorageFailure();
        allWritten = false;
    }
    // False can mean that a single mark failed while all the others were stored.
    co_return allWritten;
}
