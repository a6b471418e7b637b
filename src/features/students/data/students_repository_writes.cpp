/*
 * Carries out the writes to a student: add, update, delete and a change of subjects. These build a
 * RecordChanges::Write from a local step that returns its undo, the backend call, the operation to
 * queue and, for the update and the subjects, a step for after the backend has accepted, then hand
 * it to writeThrough. The steps capture the coroutine's own variables by reference, so the write
 * must be awaited before the method ends. A queued update also carries an edit telling which
 * fields changed, which StudentsSync::push reads back later.
 */
#include "features/students/data/students_repository.h"

#include "core/database/app_database.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/queued_record.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/sync/write_through.h"
#include "features/students/domain/student_edit.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("students");
const QString tag = QStringLiteral("StudentsRepo");

// The answer when writeThrough gives no value: the student is known by its id, and there are no
// codes because those come from the backend.
AddedStudent offlineResult(const QString &id)
{
    return AddedStudent { .studentId = id, .codes = {}, .offline = true };
}

QJsonObject recordOf(const Student &student)
{
    return StudentsLocalSource::_studentToMap(student).toObject();
}

} // namespace

QCoro::Task<AddedStudent> StudentsRepository::_addRemotely(Student student)
{
    AddedStudent added = co_await m_remote->addStudent(student);
    // The row is marked synced as soon as the backend has the student, before the roster is read,
    // so a failure of that read cannot leave an added student waiting to be sent again.
    _saveToLocalDatabase({ student }, true);
    // The add has already succeeded here. An exception let out would reach writeThrough as a
    // failed add, so a failed refresh is logged and goes no further.
    try {
        const QList<Student> roster = co_await m_remote->getStudents(StudentsQuery());
        m_local.saveStudents(roster);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [StudentsRepo] Could not refresh cache after online add: ")
            + currentError());
    }
    co_return added;
}

QCoro::Task<AddedStudent> StudentsRepository::addStudent(Student student)
{
    // The id is settled before the write is built, because the cache entry, the local row, the
    // backend call and the queued operation must name the same student.
    if (student.id.isEmpty())
        student.id = Ids::newUuid();
    RecordChanges::Write<AddedStudent> write {
        .local =
            [&] {
                // Taken before the put, while the state to go back to is still there.
                RecordChanges::UndoLocal undo = m_records.undoFor(student.id);
                // A cache that cannot be written does not stop the add: the exception ends here
                // and the undo is still returned.
                try {
                    m_records.put(student);
                    _saveToLocalDatabase({ student }, false);
                } catch (...) {
                    Console::print(QStringLiteral("⚠️ [StudentsRepo] Local cache save exception: ")
                        + currentError());
                }
                return undo;
            },
        .remote = [&] { return _addRemotely(student); },
        .queued = { SyncOperationType::Create, entity, student.id, recordOf(student), tag },
        .failureLine
        = QStringLiteral("⚠️ [StudentsRepo] Online add failed, falling back to offline queue: "),
    };
    const std::optional<AddedStudent> added = co_await writeThrough(m_network, std::move(write));
    co_return added.value_or(offlineResult(student.id));
}

std::optional<Student> StudentsRepository::_localStudent(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return std::nullopt;
    const std::optional<StudentData> row = db->students().selectOneOrNone(Students::id.equals(id));
    if (!row)
        return std::nullopt;
    // Subjects are kept as links in a table of their own, one row for a student and a subject, so
    // they are gathered apart from the student's row.
    QStringList subjectIds;
    for (const StudentSubject &link : db->studentSubjects().select(StudentSubjects::studentId.equals(id)))
        subjectIds.append(link.subjectId);
    return _studentFromRow(*row, subjectIds);
}

QJsonObject StudentsRepository::_queuedUpdateOf(const Student &student) const
{
    QJsonObject record = recordOf(student);
    try {
        std::optional<Student> before = _cachedStudent(
            [&](const QJsonObject &entry) { return StudentsLocalSource::_idOf(entry) == student.id; });
        if (!before) {
            before = _localStudent(student.id);
            if (!before)
                return record;
            // A local row holds no discount: what it lacks counts as unchanged.
            before->discountType = student.discountType;
            before->discountValue = student.discountValue;
            before->discountReason = student.discountReason;
        }
        // If the kept student has name A and phone 1 and the edited one name B and phone 1, the
        // edit holds the name alone. It takes the present time, to be weighed against the time of
        // the backend's last change.
        StudentEdit edit = StudentEdit::between(*before, student, Clock::instance().now());
        if (const std::shared_ptr<SyncService> engine = ServiceLocator::instance().find<SyncService>()) {
            // The kept student already includes an edit that is still waiting, so the comparison
            // above cannot see it. If the name is waiting and the phone changes now, `edit` has
            // the phone alone until following() joins the name to it.
            if (const std::optional<QJsonObject> waiting
                = QueuedRecord::newestRecord(engine->queue(), entity, student.id)) {
                const std::optional<StudentEdit> earlier
                    = StudentEdit::fromJson(waiting->value(QLatin1String(StudentEdit::recordKey)));
                // A change still waiting that says nothing of its fields (an add) is sent whole.
                if (!earlier)
                    return record;
                edit = edit.following(*earlier);
            }
        }
        // StudentsSync::push looks for this key and sends the whole student when it is missing,
        // which is what the early returns and a failure caught below lead to.
        record.insert(QLatin1String(StudentEdit::recordKey), edit.toJson());
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Could not tell what the edit changed, it is sent whole: ")
            + currentError());
    }
    return record;
}

QCoro::Task<> StudentsRepository::updateStudent(Student student)
{
    // The queued record is computed while this object is filled, before writeThrough can run the
    // local step. _queuedUpdateOf therefore still finds the student as it was before the edit;
    // after the put it would compare the new values with themselves and find no change.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(student.id);
                m_records.put(student);
                _saveToLocalDatabase({ student }, false);
                return undo;
            },
        .remote = [&] { return m_remote->updateStudent(student); },
        .stored = [&] { _saveToLocalDatabase({ student }, true); },
        .queued = { SyncOperationType::Update, entity, student.id, _queuedUpdateOf(student), tag },
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Online update failed, queueing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> StudentsRepository::deleteStudent(QString id)
{
    // A deleted student has no row left to mark as synced, so there is no stored step, and the
    // queued operation carries the id without a record.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(id);
                m_records.removeFromCache(id);
                _deleteFromLocalDatabase(id);
                return undo;
            },
        .remote = [&] { return m_remote->deleteStudent(id); },
        .queued = { SyncOperationType::Delete, entity, id, std::nullopt, tag },
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Online delete failed, queueing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<PlacementReport> StudentsRepository::updateStudentSubjects(QString id, QStringList subjectIds)
{
    // Only a student the cache holds is changed here; the backend hears of the subjects either way.
    std::optional<Student> changed;
    try {
        // The changed copy is made ahead of the write because the local step, the stored step and
        // the queued record share it. While it is empty, both steps write nothing and the
        // operation is queued without a record.
        if (const std::optional<Student> cached = m_records.cached(id)) {
            Student::Changes changes;
            changes.subjectIds = subjectIds;
            changed = cached->copyWith(changes);
        }
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [StudentsRepo] Error updating subjects locally: ") + currentError());
    }
    RecordChanges::Write<PlacementReport> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(id);
                try {
                    if (changed) {
                        m_records.put(*changed);
                        _saveToLocalDatabase({ *changed }, false);
                    }
                } catch (...) {
                    Console::print(QStringLiteral("⚠️ [StudentsRepo] Error updating subjects locally: ")
                        + currentError());
                }
                return undo;
            },
        .remote = [&] { return m_remote->updateStudentSubjects(id, subjectIds); },
        .stored =
            [&](const PlacementReport &) {
                // Writes the same row as the local step did, this time as synced, so the sync does
                // not send it again.
                if (changed)
                    _saveToLocalDatabase({ *changed }, true);
            },
        .queued = { SyncOperationType::Update, entity, id,
            changed ? std::optional<QJsonObject>(_queuedUpdateOf(*changed)) : std::nullopt, tag },
        .failureLine = QStringLiteral("⚠️ [StudentsRepo] Remote update subjects failed: "),
    };
    const std::optional<PlacementReport> report = co_await writeThrough(m_network, std::move(write));
    co_return report.value_or(PlacementReport {});
}
