#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "core/database/sessions_table.h"
#include "core/sync/local_records.h"
#include "features/schedule/data/schedule_local_source.h"
#include "features/schedule/data/schedule_remote_source.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

class AppDatabase;
class NetworkMonitor;

// The one gateway through which screens, the group dialogs and attendance read and change the
// weekly timetable. Reads come from the cache while the backend's list in it is younger than five
// minutes, else from the backend (with the slots not yet on it), else from the cache or the local
// table. Writes land in the cache and the local table first (unsynced), then go to the backend when
// online; offline, or after a failure on the way, the change is queued for the sync engine. A change
// the backend refuses is undone locally and its failure reaches the caller. Cancelled slots stay in
// the list (they can be restored); readers offering slots to hold skip them. The local database and
// the sync engine come from the service locator at each use; steps that need an absent one are
// skipped.
class ScheduleRepository final
{
public:
    explicit ScheduleRepository(NetworkMonitor &network,
        std::shared_ptr<ScheduleRemoteSource> remote = std::make_shared<ScheduleRemoteSource>());

    QCoro::Task<QList<ScheduleSession>> getSessions(bool forceRefresh = false);
    // The slot as stored: an empty id is replaced by a new UUID; the names are the ones handed in.
    QCoro::Task<ScheduleSession> addSession(ScheduleSession session);
    QCoro::Task<> updateSession(ScheduleSession session);
    QCoro::Task<> deleteSession(QString id);
    // Drops the cached list, so the next read asks the backend when online.
    void invalidateCache();
    // The centre's classrooms: online the backend's (kept in the local rooms table), else the
    // stored ones; a failure to read the local table reaches the caller.
    QCoro::Task<QList<Room>> getRooms();
    // The centre's active slots on that day that overlap start..end; [] offline.
    QCoro::Task<QList<ScheduleSession>> checkScheduleConflict(
        qint64 dayOfWeek, QString startTime, QString endTime);

    // The cached list; when it is empty, the local table's slots with the subject, room and group
    // names (and the group's grade) the local tables hold, cached from then on without renewing the
    // cache's time stamp.
    QList<ScheduleSession> _getLocalSessions() const;
    // Writes the slot's local row for this centre (none resolved: no row); a failure is only logged.
    void _saveToDrift(const ScheduleSession &session, bool synced) const;

private:
    static std::shared_ptr<AppDatabase> _localDatabase();
    QList<ScheduleSession> _appendUnsynced(
        QList<ScheduleSession> fetched, const QList<ScheduleSession> &local) const;
    void _deleteFromDrift(const QString &id) const;

    NetworkMonitor &m_network;
    std::shared_ptr<ScheduleRemoteSource> m_remote;
    ScheduleLocalSource m_local;
    // The cached list only while there is one: a write never starts it.
    LocalRecords<ScheduleSession, SessionsTable> m_records;
};
