#include "features/students/data/students_repository.h"

#include "core/supabase/backend_requests.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("students");
const QString tag = QStringLiteral("StudentsRepo");

AddedStudent offlineResult(const QString &id)
{
    return AddedStudent{.studentId = id, .codes = {}, .offline = true};
}

QJsonObject recordOf(const Student &student)
{
    return StudentsLocalSource::_studentToMap(student).toObject();
}

} // namespace

QCoro::Task<AddedStudent> StudentsRepository::_addRemotely(Student student)
{
    AddedStudent added = co_await m_remote->addStudent(student);
    _saveToLocalDatabase({student}, true);
    try {
        const QList<Student> roster = co_await m_remote->getStudents(StudentsQuery());
        m_local.saveStudents(roster);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Could not refresh cache after online add: ") + currentError());
    }
    co_return added;
}

QCoro::Task<AddedStudent> StudentsRepository::addStudent(Student student)
{
    if (student.id.isEmpty())
        student.id = Ids::newUuid();
    RecordChanges::Write<AddedStudent> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = m_records.undoFor(student.id);
            try {
                m_records.put(student);
                _saveToLocalDatabase({student}, false);
            } catch (...) {
                Console::print(QStringLiteral("⚠️ [StudentsRepo] Local cache save exception: ") + currentError());
            }
            return undo;
        },
        .remote = [&] { return _addRemotely(student); },
        .queued = {SyncOperationType::Create, entity, student.id, recordOf(student), tag},
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Online add failed, falling back to offline queue: "),
    };
    const std::optional<AddedStudent> added = co_await writeThrough(m_network, std::move(write));
    co_return added.value_or(offlineResult(student.id));
}

QCoro::Task<> StudentsRepository::updateStudent(Student student)
{
    RecordChanges::Write<void> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = m_records.undoFor(student.id);
            m_records.put(student);
            _saveToLocalDatabase({student}, false);
            return undo;
        },
        .remote = [&] { return m_remote->updateStudent(student); },
        .stored = [&] { _saveToLocalDatabase({student}, true); },
        .queued = {SyncOperationType::Update, entity, student.id, recordOf(student), tag},
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Online update failed, queueing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> StudentsRepository::deleteStudent(QString id)
{
    RecordChanges::Write<void> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = m_records.undoFor(id);
            m_records.removeFromCache(id);
            _deleteFromLocalDatabase(id);
            return undo;
        },
        .remote = [&] { return m_remote->deleteStudent(id); },
        .queued = {SyncOperationType::Delete, entity, id, std::nullopt, tag},
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Online delete failed, queueing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<PlacementReport> StudentsRepository::updateStudentSubjects(QString id, QStringList subjectIds)
{
    // Only a student the cache holds is changed here; the backend hears of the subjects either way.
    std::optional<Student> changed;
    try {
        if (const std::optional<Student> cached = m_records.cached(id)) {
            Student::Changes changes;
            changes.subjectIds = subjectIds;
            changed = cached->copyWith(changes);
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Error updating subjects locally: ") + currentError());
    }
    RecordChanges::Write<PlacementReport> write{
        .local = [&] {
            RecordChanges::UndoLocal undo = m_records.undoFor(id);
            try {
                if (changed) {
                    m_records.put(*changed);
                    _saveToLocalDatabase({*changed}, false);
                }
            } catch (...) {
                Console::print(QStringLiteral("⚠️ [StudentsRepo] Error updating subjects locally: ") + currentError());
            }
            return undo;
        },
        .remote = [&] { return m_remote->updateStudentSubjects(id, subjectIds); },
        .stored = [&](const PlacementReport &) {
            if (changed)
                _saveToLocalDatabase({*changed}, true);
        },
        .queued = {SyncOperationType::Update, entity, id,
                   changed ? std::optional<QJsonObject>(recordOf(*changed)) : std::nullopt, tag},
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Remote update subjects failed: "),
    };
    const std::optional<PlacementReport> report = co_await writeThrough(m_network, std::move(write));
    co_return report.value_or(PlacementReport{});
}
