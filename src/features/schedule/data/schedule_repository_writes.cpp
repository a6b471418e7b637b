/*
 * Carries out the repository's add, update and delete by describing each as a RecordChanges::Write
 * and handing it to writeThrough. The local step changes cache and row and returns the undo, the
 * remote step calls the backend, and the queued entry describes the change for a later sync. The
 * steps capture the method's parameters by reference; these are taken by value and live in the
 * coroutine's frame until the awaited write ends.
 */
#include "features/schedule/data/schedule_repository.h"

#include "core/error/app_exceptions.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "platform/console.h"
#include "platform/ids.h"

using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("sessions");
const QString tag = QStringLiteral("ScheduleRepo");

// This copy goes into the queue when the write is built, and it carries fields the local row has
// no column for, such as the teacher and the grade.
QJsonObject recordOf(const ScheduleSession &session)
{
    return session.toJson().toObject();
}

// The backend's row carries no names; the ones the caller handed in stay.
ScheduleSession withNamesOf(ScheduleSession stored, const ScheduleSession &submitted)
{
    stored.subjectName = submitted.subjectName;
    stored.roomName = submitted.roomName;
    stored.teacherName = submitted.teacherName;
    stored.groupName = submitted.groupName;
    return stored;
}

} // namespace

QCoro::Task<ScheduleSession> ScheduleRepository::addSession(ScheduleSession session)
{
    // The id has to exist before the write is built, because the undo, the local row and the
    // queued operation are all keyed by it.
    if (session.id.isEmpty())
        session.id = Ids::newUuid();
    RecordChanges::Write<ScheduleSession> write {
        .local =
            [&] {
                // The undo is taken before anything changes, so it captures the state without the
                // new slot.
                RecordChanges::UndoLocal undo = m_records.undoFor(session.id);
                // With no list cached, the local slots start one, so that the slot is kept with its
                // names rather than read back from its row without them.
                if (!m_local.hasSessions()) {
                    // A failed read is only logged: the add goes on, and the slot still reaches
                    // the row and the backend.
                    try {
                        _getLocalSessions();
                    } catch (...) {
                        Console::print(QStringLiteral("❌ [ScheduleRepo] Error reading local sessions: ")
                            + errorText(std::current_exception()));
                    }
                }
                m_records.put(session);
                // Saved as unsynced first, so that the slot is kept by later refreshes until the
                // stored step marks it synced.
                _saveToDrift(session, false);
                return undo;
            },
        .remote = [&] { return m_remote->addSession(session); },
        .stored =
            [&](const ScheduleSession &answer) {
                const ScheduleSession named = withNamesOf(answer, session);
                m_records.put(named);
                _saveToDrift(named, true);
            },
        .queued = { SyncOperationType::Create, entity, session.id, recordOf(session), tag },
        .failureLine = QStringLiteral("⚠️ [ScheduleRepo] Remote add failed, queuing offline: "),
    };
    const std::optional<ScheduleSession> stored = co_await writeThrough(m_network, std::move(write));
    // Without a backend answer the caller gets the submitted slot, including an id generated
    // above.
    co_return stored ? withNamesOf(*stored, session) : session;
}

QCoro::Task<> ScheduleRepository::updateSession(ScheduleSession session)
{
    RecordChanges::Write<bool> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(session.id);
                // A slot the cached list does not hold is not added to it.
                if (m_records.cached(session.id))
                    m_records.put(session);
                // The row is written whether or not the cache holds the slot, since a later push
                // reads the slot's values from the row.
                _saveToDrift(session, false);
                return undo;
            },
        .remote = [&] { return m_remote->updateSession(session); },
        .stored = [&](bool) { _saveToDrift(session, true); },
        .queued = { SyncOperationType::Update, entity, session.id, recordOf(session), tag },
        .failureLine = QStringLiteral("⚠️ [ScheduleRepo] Remote update failed, queuing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> ScheduleRepository::deleteSession(QString id)
{
    // Nothing remains to be marked synced after a delete, so there is no stored step, and the
    // queued operation carries only the id with no record.
    RecordChanges::Write<void> write {
        .local =
            [&] {
                // Has to come before the two removals, or there would be nothing left to restore
                // if the backend refuses the delete.
                RecordChanges::UndoLocal undo = m_records.undoFor(id);
                m_records.removeFromCache(id);
                _deleteFromDrift(id);
                return undo;
            },
        .remote = [&] { return m_remote->deleteSession(id); },
        .queued = { SyncOperationType::Delete, entity, id, std::nullopt, tag },
        .failureLine = QStringLiteral("⚠️ [ScheduleRepo] Remote delete failed, queuing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}
