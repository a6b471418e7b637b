#include "features/schedule/data/schedule_repository.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/utils/records_by_id.h"
#include "platform/console.h"
#include "platform/ids.h"

namespace {

const QString entity = QStringLiteral("sessions");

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

void ScheduleRepository::_putInCache(const ScheduleSession &session) const
{
    if (!m_local.hasSessions())
        return;
    QList<ScheduleSession> sessions = m_local.getSessions();
    RecordsById::put(sessions, session);
    m_local.replaceSessions(sessions);
}

ScheduleRepository::LocalCopy ScheduleRepository::_takeLocalCopy(const QString &id) const
{
    LocalCopy copy;
    copy.id = id;
    const QList<ScheduleSession> cached = m_local.getSessions();
    copy.cachedIndex = RecordsById::indexOf(cached, id);
    if (copy.cachedIndex >= 0)
        copy.cached = cached[copy.cachedIndex];
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            copy.row = db->sessions().selectOneOrNone(Sessions::id.equals(id));
        } catch (...) {
        }
    }
    return copy;
}

void ScheduleRepository::_restoreLocalCopy(const LocalCopy &copy) const
{
    try {
        if (m_local.hasSessions()) {
            QList<ScheduleSession> sessions = m_local.getSessions();
            RecordsById::restore(sessions, copy.id, copy.cached, copy.cachedIndex);
            m_local.replaceSessions(sessions);
        }
        const std::shared_ptr<AppDatabase> db = _localDatabase();
        if (!db)
            return;
        db->batch([&](Batch &batch) {
            batch.deleteWhere(db->sessions(), Sessions::id.equals(copy.id));
            if (copy.row)
                batch.insert(db->sessions(), *copy.row);
        });
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRepo] Error saving local session: ")
                       + errorText(std::current_exception()));
    }
}

void ScheduleRepository::_settleFailure(std::exception_ptr failure, const LocalCopy &before, const QString &line) const
{
    RecordChanges::settleFailure(failure, [&] { _restoreLocalCopy(before); }, line);
}

void ScheduleRepository::_queueSyncOperation(SyncOperationType type, const QString &id,
                                             std::optional<QJsonObject> record) const
{
    RecordChanges::queue(type, entity, id, record, QStringLiteral("ScheduleRepo"));
}

QCoro::Task<ScheduleSession> ScheduleRepository::addSession(ScheduleSession session)
{
    if (session.id.isEmpty())
        session.id = Ids::newUuid();
    const LocalCopy before = _takeLocalCopy(session.id);
    // With no list cached, the local slots start one, so that the slot is kept with its names
    // rather than read back from its row without them.
    if (!m_local.hasSessions()) {
        try {
            _getLocalSessions();
        } catch (...) {
            Console::print(QStringLiteral("❌ [ScheduleRepo] Error reading local sessions: ")
                           + errorText(std::current_exception()));
        }
    }
    _putInCache(session);
    _saveToDrift(session, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Create, session.id, recordOf(session));
        co_return session;
    }
    std::exception_ptr failure;
    try {
        const ScheduleSession stored = withNamesOf(co_await m_remote->addSession(session), session);
        _putInCache(stored);
        _saveToDrift(stored, true);
        co_return stored;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [ScheduleRepo] Remote add failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Create, session.id, recordOf(session));
    co_return session;
}

QCoro::Task<> ScheduleRepository::updateSession(ScheduleSession session)
{
    const LocalCopy before = _takeLocalCopy(session.id);
    // A slot the cached list does not hold is not added to it.
    if (before.cached)
        _putInCache(session);
    _saveToDrift(session, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Update, session.id, recordOf(session));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->updateSession(session);
        _saveToDrift(session, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [ScheduleRepo] Remote update failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Update, session.id, recordOf(session));
}

QCoro::Task<> ScheduleRepository::deleteSession(QString id)
{
    const LocalCopy before = _takeLocalCopy(id);
    if (m_local.hasSessions()) {
        QList<ScheduleSession> sessions = m_local.getSessions();
        sessions.removeIf([&](const ScheduleSession &session) { return session.id == id; });
        m_local.replaceSessions(sessions);
    }
    _deleteFromDrift(id);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->deleteSession(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    _settleFailure(failure, before, QStringLiteral("⚠️ [ScheduleRepo] Remote delete failed, queuing offline: "));
    _queueSyncOperation(SyncOperationType::Delete, id, std::nullopt);
}
