#include "features/students/data/students_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/utils/records_by_id.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;

namespace {

const QString entity = QStringLiteral("students");

QJsonObject offlineResult(const QString &id)
{
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("offline"), true},
                       {QStringLiteral("student_id"), id}};
}

QJsonObject recordOf(const Student &student)
{
    return StudentsLocalSource::_studentToMap(student).toObject();
}

} // namespace

void StudentsRepository::_putInCache(const Student &student)
{
    QList<Student> students = m_local.getStudents();
    RecordsById::put(students, student);
    m_local.saveStudents(students);
}

StudentsRepository::LocalCopy StudentsRepository::_takeLocalCopy(const QString &id) const
{
    LocalCopy copy;
    copy.id = id;
    const QList<Student> cached = m_local.getStudents();
    copy.cachedIndex = RecordsById::indexOf(cached, id);
    if (copy.cachedIndex >= 0)
        copy.cached = cached[copy.cachedIndex];
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            copy.row = db->students().selectOneOrNone(Students::id.equals(id));
            for (const StudentSubject &link : db->studentSubjects().select(StudentSubjects::studentId.equals(id)))
                copy.subjectIds.append(link.subjectId);
        } catch (...) {
        }
    }
    return copy;
}

void StudentsRepository::_restoreLocalCopy(const LocalCopy &copy)
{
    try {
        QList<Student> students = m_local.getStudents();
        RecordsById::restore(students, copy.id, copy.cached, copy.cachedIndex);
        m_local.saveStudents(students);

        const std::shared_ptr<AppDatabase> db = _localDatabase();
        if (!db)
            return;
        db->batch([&](Batch &batch) {
            batch.deleteWhere(db->studentSubjects(), StudentSubjects::studentId.equals(copy.id));
            batch.deleteWhere(db->students(), Students::id.equals(copy.id));
            if (!copy.row)
                return;
            batch.insert(db->students(), *copy.row);
            for (const QString &subjectId : copy.subjectIds)
                batch.insert(db->studentSubjects(), StudentSubject{copy.id, subjectId});
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Error saving to local database: ") + currentError());
    }
}

void StudentsRepository::_settleFailure(std::exception_ptr failure, const LocalCopy &before, const QString &line)
{
    RecordChanges::settleFailure(failure, [&] { _restoreLocalCopy(before); }, line);
}

void StudentsRepository::_queueSyncOperation(SyncOperationType type, const QString &id, std::optional<QJsonObject> record)
{
    RecordChanges::queue(type, entity, id, record, QStringLiteral("StudentsRepo"));
}

QCoro::Task<QJsonObject> StudentsRepository::addStudent(Student student)
{
    if (student.id.isEmpty())
        student.id = Ids::newUuid();
    const LocalCopy before = _takeLocalCopy(student.id);
    try {
        _putInCache(student);
        _saveToLocalDatabase({student}, false);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Local cache save exception: ") + currentError());
    }

    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Create, student.id, recordOf(student));
        co_return offlineResult(student.id);
    }

    std::exception_ptr failure;
    try {
        const QJsonObject added = co_await m_remote->addStudent(student);
        _saveToLocalDatabase({student}, true);
        try {
            const QList<Student> roster = co_await m_remote->getStudents(StudentsQuery());
            m_local.saveStudents(roster);
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [StudentsRepo] Could not refresh cache after online add: ")
                           + currentError());
        }
        co_return added;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [StudentsRepo] Online add failed, falling back to offline queue: "));
    _queueSyncOperation(SyncOperationType::Create, student.id, recordOf(student));
    co_return offlineResult(student.id);
}

QCoro::Task<> StudentsRepository::updateStudent(Student student)
{
    const LocalCopy before = _takeLocalCopy(student.id);
    _putInCache(student);
    _saveToLocalDatabase({student}, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Update, student.id, recordOf(student));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->updateStudent(student);
        _saveToLocalDatabase({student}, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [StudentsRepo] Online update failed, queueing offline: "));
    _queueSyncOperation(SyncOperationType::Update, student.id, recordOf(student));
}

QCoro::Task<> StudentsRepository::deleteStudent(QString id)
{
    const LocalCopy before = _takeLocalCopy(id);
    QList<Student> students = m_local.getStudents();
    students.removeIf([&](const Student &student) { return student.id == id; });
    m_local.saveStudents(students);
    _deleteFromLocalDatabase(id);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->deleteStudent(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [StudentsRepo] Online delete failed, queueing offline: "));
    _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
}

QCoro::Task<PlacementReport> StudentsRepository::updateStudentSubjects(QString id, QStringList subjectIds)
{
    const LocalCopy before = _takeLocalCopy(id);
    std::optional<Student> changed;
    try {
        if (before.cached) {
            Student::Changes changes;
            changes.subjectIds = subjectIds;
            changed = before.cached->copyWith(changes);
            _putInCache(*changed);
            _saveToLocalDatabase({*changed}, false);
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Error updating subjects locally: ") + currentError());
    }

    if (m_network.isOnline()) {
        std::exception_ptr failure;
        try {
            PlacementReport report = co_await m_remote->updateStudentSubjects(id, subjectIds);
            if (changed)
                _saveToLocalDatabase({*changed}, true);
            co_return report;
        } catch (...) {
            failure = std::current_exception();
        }
        _settleFailure(failure, before, QStringLiteral("⚠️ [StudentsRepo] Remote update subjects failed: "));
    }
    _queueSyncOperation(SyncOperationType::Update, id, changed ? std::optional<QJsonObject>(recordOf(*changed)) : std::nullopt);
    co_return PlacementReport{};
}
