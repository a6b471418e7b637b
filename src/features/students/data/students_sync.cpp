/*
 * Moves students between the local tables and the backend for the sync engine. Going out, queued
 * operations and unsynced rows both end in push, which builds the student from the queued record
 * or the backend's copy with the local row laid over it, then adds it, updates it whole or sends
 * an edit's fields through pushEdit. Coming in, pull reads the roster and writeStudents stores it
 * in one transaction, passing over students with local work not yet sent. The row's isSynced flag
 * ties the two directions together: push acts on rows where it is false, and writeStudents leaves
 * those rows alone.
 */
#include "features/students/data/students_sync.h"

#include "core/database/app_database.h"
#include "core/error/record_not_found_exception.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "core/utils/wire_formats.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"

using BackendRequests::currentError;

namespace {

const QString studentsTable = QStringLiteral("students");

// Puts the columns the row holds over `student` and leaves every other field as it was.
void overlay(Student &student, const StudentData &row, const QStringList &subjectIds)
{
    // The discount fields have no column in the row, so they stay as the queued record or the
    // backend gave them.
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
    student.subjectIds = subjectIds;
    // A status text that names no known status becomes active.
    student.status = SyncedRows::enumOr(row.status, StudentStatus::active);
}

// Creates and updates need no telling apart here: push asks the backend whether the student exists
// and chooses between adding and updating by that.
QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await StudentsSync::push(engine, operation.recordId, std::move(record));
}

QString fieldName(StudentEdit::Field field, bool arabic)
{
    using Field = StudentEdit::Field;
    switch (field) {
    case Field::name:
        return arabic ? QStringLiteral("الاسم") : QStringLiteral("name");
    case Field::phone:
        return arabic ? QStringLiteral("رقم الهاتف") : QStringLiteral("phone number");
    case Field::email:
        return arabic ? QStringLiteral("البريد الإلكتروني") : QStringLiteral("e-mail");
    case Field::address:
        return arabic ? QStringLiteral("العنوان") : QStringLiteral("address");
    case Field::stage:
        return arabic ? QStringLiteral("المرحلة الدراسية") : QStringLiteral("grade");
    case Field::status:
        return arabic ? QStringLiteral("الحالة") : QStringLiteral("status");
    case Field::imageUrl:
        return arabic ? QStringLiteral("الصورة") : QStringLiteral("photo");
    case Field::discountType:
        return arabic ? QStringLiteral("نوع الخصم") : QStringLiteral("discount type");
    case Field::discountValue:
        return arabic ? QStringLiteral("قيمة الخصم") : QStringLiteral("discount value");
    case Field::discountReason:
        return arabic ? QStringLiteral("سبب الخصم") : QStringLiteral("discount reason");
    case Field::subjectIds:
        return arabic ? QStringLiteral("المواد") : QStringLiteral("subjects");
    }
    return {};
}

QString shownValue(const QJsonValue &value)
{
    // Numbers are handled first because QJsonValue::toString() gives an empty string for them, and
    // a discount of 10 would then show as a dash.
    if (value.isDouble())
        return QString::number(value.toDouble());
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// The texts go into one arg() call, which fills the places in a single pass, so a name or value
// that itself contains %1 is not filled in again.
SyncNotice notAppliedNotice(const QString &studentName, const StudentEdit::NotApplied &change)
{
    const QString offline = shownValue(change.offlineValue);
    const QString kept = shownValue(change.keptValue);
    return SyncNotice {
        QStringLiteral(
            "لم يُطبَّق تعديل %1 للطالب %2 إلى «%3» الذي تم دون اتصال: عُدِّل على جهاز آخر بعده، فبقيت القيمة «%4».")
            .arg(fieldName(change.field, true), studentName, offline, kept),
        QStringLiteral(
            "The offline change of student %2's %1 to \"%3\" was not applied: it was changed on another "
            "device afterwards, so \"%4\" was kept.")
            .arg(fieldName(change.field, false), studentName, offline, kept)
    };
}

// An edit made here, against the backend's student as it is now: only the fields it changed go,
// and a field changed elsewhere after it keeps the backend's value, which the user is told of.
QCoro::Task<> pushEdit(
    SyncService &engine, StudentsRemoteSource &remote, Student current, StudentEdit edit, Student edited)
{
    // The stamp is kept as the backend gave it, to go back with the update; the parsed time serves
    // the comparison alone. A missing or non-text stamp leaves that time empty.
    const std::optional<QJsonValue> stamp = co_await remote.studentChangeStamp(current.id);
    const std::optional<QDateTime> changedAt
        = stamp && stamp->isString() ? WireFormats::parseIsoDateTime(stamp->toString()) : std::nullopt;
    const StudentEdit::Outcome outcome = edit.against(current, changedAt);
    if (!outcome.toSend.isEmpty()) {
        // Starts from the backend's student and takes over just the fields to send, so the rest of
        // `sent` holds the backend's values and not older ones kept here.
        Student sent = current;
        for (const StudentEdit::Field field : outcome.toSend)
            StudentEdit::assign(sent, field, StudentEdit::valueOf(edited, field));
        co_await remote.updateStudentFields(sent, outcome.toSend, stamp);
    }
    // The user is told after the update has gone through. If the update throws, no notice is
    // given, and the row is still unsynced for a later push. When there was nothing to send, the
    // notices still go out.
    for (const StudentEdit::NotApplied &change : outcome.notApplied)
        engine.tellUser(notAppliedNotice(current.name, change));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    // The temporary source lives until the whole co_await expression is done, so it outlasts the
    // call it started.
    co_await StudentsRemoteSource().deleteStudent(id);
}

} // namespace

void StudentsSync::registerWith(SyncTableRegistry &tables)
{
    // Both ways out lead to push. Once a queued operation has marked its row synced, a later push
    // of the same id returns at once, so the two do not send a student twice.
    tables.addQueuedRecords(
        { .tableNames = { studentsTable }, .push = &pushQueued, .remove = &deleteOnBackend });
    tables.addUnsyncedRowsPush({ .tableName = studentsTable,
        .countLabel = QStringLiteral(" students..."),
        .rowFailure = QStringLiteral("Error pushing student "),
        .tableFailure = QStringLiteral("Error in _pushStudents: "),
        .unsyncedIds
        = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.students(), Students::isSynced); },
        .send = &StudentsSync::push });
    tables.addPull({ QStringLiteral("students"), &StudentsSync::pull });
}

QCoro::Task<> StudentsSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<StudentData> row = db.students().selectOneOrNone(Students::id.equals(id));
    // The local row is the condition for sending: a student deleted here or already synced needs
    // nothing more, even if an operation for it was still queued.
    if (!row || row->isSynced)
        co_return;
    QStringList subjectIds;
    for (const StudentSubject &link : db.studentSubjects().select(StudentSubjects::studentId.equals(id)))
        subjectIds.append(link.subjectId);

    StudentsRemoteSource remote;
    std::optional<Student> stored;
    // Not found is an answer here, meaning the student has to be added. Other failures leave the
    // method before markSynced, so the row stays unsynced.
    try {
        stored = co_await remote.getStudent(id);
    } catch (const RecordNotFoundException &) {
    }
    // The base supplies what the row cannot: the queued record if there is one, else the backend's
    // student, else a blank one. Without a record, a backend discount of 10 and a row with a new
    // name give a student with the new name and the discount of 10.
    Student student = record ? StudentsLocalSource::_mapToStudent(*record) : stored.value_or(Student {});
    overlay(student, *row, subjectIds);
    const std::optional<StudentEdit> edit
        = record ? StudentEdit::fromJson(record->value(QLatin1String(StudentEdit::recordKey))) : std::nullopt;
    // An edit is weighed against the backend only when there is a stored student to compare with.
    // A stored student without an edit is overwritten whole, and one the backend lacks is added
    // whole, whatever edit came along.
    if (stored && edit)
        co_await pushEdit(engine, remote, *stored, *edit, student);
    else if (stored)
        co_await remote.updateStudent(student);
    else
        co_await remote.addStudent(student);
    // Comes last, after the backend call has returned, so an exception on the way cannot mark
    // unsent work as synced.
    SyncedRows::markSynced(db.students(), Students::id, id);
}

// True means that writeStudents met no failure. A roster that could not be read gives false and
// leaves the local tables untouched.
QCoro::Task<bool> StudentsSync::pull(SyncService &engine, QString centerId)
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
        co_return writeStudents(engine, centerId, students);
    } catch (...) {
        Console::print(QStringLiteral("Error in _pullStudents: ") + currentError());
        // Takes no argument and works from the exception being handled, so it has to be called
        // inside the catch block. A storage failure goes on to the caller; other failures end as
        // false.
        SyncedRows::rethrowIfStorageFailure();
    }
    co_return false;
}

bool StudentsSync::writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students)
{
    AppDatabase &db = engine.database();
    const QStringList names { QStringLiteral("students") };
    bool allWritten = true;
    db.transaction([&] {
        const QDateTime now = Clock::instance().now();
        for (const Student &student : students) {
            try {
                // An unsynced row holds changes the backend has not seen, and writing over it
                // would lose them. A student whose delete is still queued would come back if
                // inserted. Both are passed over without counting as failures.
                const auto local = db.students().selectOneOrNone(Students::id.equals(student.id));
                if ((local && !local->isSynced)
                    || QueuedRecord::hasPendingDelete(engine.queue(), names, student.id))
                    continue;
                StudentsCompanion row;
                row.centerId = centerId;
                row.name = student.name;
                row.phone = student.phone;
                // The parent's phone falls back to parentId when the backend's student has none.
                row.parentPhone = student.parentPhone ? student.parentPhone : student.parentId;
                row.email = student.email;
                row.imageUrl = student.imageUrl;
                row.address = student.address;
                row.stage = student.stage;
                row.status = enumName(student.status);
                row.lastAttendance = student.lastAttendance;
                // The values have just come from the backend, so the row must not look like local
                // work to push.
                row.isSynced = true;
                row.updatedAt = now;
                // An existing row is updated without id and createdAt, which are set below for a
                // new row.
                if (local) {
                    db.students().update(row, Students::id.equals(student.id));
                    continue;
                }
                row.id = student.id;
                row.createdAt = student.createdAt;
                db.students().insert(row);
                for (const QString &subjectId : student.subjectIds)
                    db.studentSubjects().insert(StudentSubject { student.id, subjectId });
            } catch (...) {
                Console::print(QStringLiteral("Error pulling student ") + student.id + QStringLiteral(": ")
                    + currentError());
                SyncedRows::rethrowIfStorageFailure();
                // One student's failure does not stop the loop: if 1 of 10 fails for a reason
                // other than storage, the other 9 are still handled and the result is false. A
                // storage failure is rethrown above and leaves the transaction.
                allWritten = false;
            }
        }
    });
    return allWritten;
}
