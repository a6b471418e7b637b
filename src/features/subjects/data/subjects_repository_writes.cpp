/*
 * Describes each change as a set of steps and lets writeThrough run them. The local step takes the
 * undo and then changes the cache and the table, the remote step sends the change, the stored step
 * records the success, and the queued operation stands ready for when the change cannot be sent
 * now. The three methods differ only in these steps, so the order and the handling of failures
 * stay in one place.
 */
#include "features/subjects/data/subjects_repository.h"

#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "platform/ids.h"

using RecordChanges::Write;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("subjects");
const QString tag = QStringLiteral("SubjectsRepo");

QJsonObject recordOf(const Subject &subject)
{
    return SubjectsLocalSource::_subjectToMap(subject).toObject();
}

} // namespace

QCoro::Task<Subject> SubjectsRepository::addSubject(Subject subject)
{
    // The id must be settled before the steps are built, since the undo, the local copies, the
    // request and the queued operation all have to name the same record.
    if (subject.id.isEmpty())
        subject.id = Ids::newUuid();
    // The steps capture the parameter by reference. That holds because it lives in this
    // coroutine's frame, which lasts until writeThrough has been awaited.
    RecordChanges::Write<Subject> write {
        .local =
            [&] {
                // Taken before the put, because afterwards the earlier state would already be
                // overwritten.
                RecordChanges::UndoLocal undo = m_records.undoFor(subject.id);
                m_records.put(subject);
                _saveToDrift(subject, false);
                return undo;
            },
        .remote = [&] { return m_remote->addSubject(subject); },
        .stored =
            [&](const Subject &answer) {
                // The backend's copy replaces the local one, and the row is written again as
                // synced so that it is not pushed a second time.
                m_records.put(answer);
                _saveToDrift(answer, true);
            },
        .queued = { SyncOperationType::Create, entity, subject.id, recordOf(subject), tag },
        .failureLine = QStringLiteral("⚠️ [SubjectsRepo] Remote add failed, queuing offline: "),
    };
    const std::optional<Subject> stored = co_await writeThrough(m_network, std::move(write));
    // No stored subject means no answer from the backend, so the caller gets the local copy with
    // the id chosen above.
    co_return stored.value_or(subject);
}

QCoro::Task<> SubjectsRepository::updateSubject(Subject subject)
{
    // The backend returns no subject for an update, so the stored step only marks the row as
    // synced; the cache already holds the new values.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(subject.id);
                m_records.put(subject);
                _saveToDrift(subject, false);
                return undo;
            },
        .remote = [&] { return m_remote->updateSubject(subject); },
        .stored = [&] { _saveToDrift(subject, true); },
        .queued = { SyncOperationType::Update, entity, subject.id, recordOf(subject), tag },
        .failureLine = QStringLiteral("⚠️ [SubjectsRepo] Remote update failed, queuing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> SubjectsRepository::deleteSubject(QString id)
{
    // There is no stored step, as no row is left to mark, and the queued operation carries no
    // record, as the id is enough to repeat the delete.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(id);
                m_records.removeFromCache(id);
                _deleteFromDrift(id);
                return undo;
            },
        .remote = [&] { return m_remote->deleteSubject(id); },
        .queued = { SyncOperationType::Delete, entity, id, std::nullopt, tag },
        .failureLine = QStringLiteral("⚠️ [SubjectsRepo] Remote delete failed, queuing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}
