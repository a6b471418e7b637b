#include "features/students/data/students_sync.h"

#include "core/database/app_database.h"
#include "core/error/record_not_found_exception.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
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
    student.status = SyncedRows::enumOr(row.status, StudentStatus::active);
}

QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await StudentsSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    co_await StudentsRemoteSource().deleteStudent(id);
}

} // namespace

void StudentsSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords({.tableNames = {studentsTable},
                             .push = &pushQueued, .remove = &deleteOnBackend});
    tables.addUnsyncedRowsPush({
        .tableName = studentsTable,
        .countLabel = QStringLiteral(" students..."),
        .rowFailure = QStringLiteral("Error pushing student "),
        .tableFailure = QStringLiteral("Error in _pushStudents: "),
        .unsyncedIds = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.students(), Students::isSynced); },
        .send = &StudentsSync::push});
    tables.addPull({QStringLiteral("students"), &StudentsSync::pull});
}

QCoro::Task<> StudentsSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<StudentData> row = db.students().selectOneOrNone(Students::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    QStringList subjectIds;
    for (const StudentSubject &link : db.studentSubjects().select(StudentSubjects::studentId.equals(id)))
        subjectIds.append(link.subjectId);

    StudentsRemoteSource remote;
    std::optional<Student> stored;
    try {
        stored = co_await remote.getStudent(id);
    } catch (const RecordNotFoundException &) {
    }
    Student student = record ? StudentsLocalSource::_mapToStudent(*record) : stored.value_or(Student{});
    overlay(student, *row, subjectIds);
    if (stored)
        co_await remote.updateStudent(student);
    else
        co_await remote.addStudent(student);
    SyncedRows::markSynced(db.students(), Students::id, id);
}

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
        SyncedRows::rethrowIfStorageFailure();
    }
    co_return false;
}

bool StudentsSync::writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students)
{
    AppDatabase &db = engine.database();
    const QStringList names{QStringLiteral("students")};
    bool allWritten = true;
    db.transaction([&] {
        const QDateTime now = Clock::instance().now();
        for (const Student &student : students) {
            try {
                const auto local = db.students().selectOneOrNone(Students::id.equals(student.id));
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
                SyncedRows::rethrowIfStorageFailure();
                allWritten = false;
            }
        }
    });
    return allWritten;
}
