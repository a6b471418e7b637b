/*
 * Answers timetable and room reads from whichever layer can serve them and holds the helpers that
 * keep the local table in step. A read goes from the time-stamped cache to the backend and ends at
 * _getLocalSessions, which every failure and every offline call falls back on. Backend answers
 * pass through _appendUnsynced before they are cached, so local additions survive a refresh. The
 * add, update and delete methods share m_local, m_records, _saveToDrift and _deleteFromDrift with
 * these reads.
 */
#include "features/schedule/data/schedule_repository.h"

#include <QHash>
#include <QSet>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/enum_names.h"
#include "features/rooms/data/rooms_local_source.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

namespace {

using BackendRequests::currentError;

// Five minutes, compared with the age of the cache's time stamp; the next constant gives a backend
// read half a minute before the local data is used instead.
constexpr qint64 cacheLifetimeMs = 300'000;
constexpr qint64 remoteTimeLimitMs = 30'000;

// Reverses the enumName text that _saveToDrift puts in the status column. A name that matches none
// of the four reads as scheduled, so such a row still yields a slot.
SessionStatus statusNamed(const QString &name)
{
    for (SessionStatus status : { SessionStatus::scheduled, SessionStatus::ongoing, SessionStatus::completed,
             SessionStatus::cancelled }) {
        if (enumName(status) == name)
            return status;
    }
    return SessionStatus::scheduled;
}

// The names a slot read from the local table shows, looked up once per read in the local tables of
// subjects, rooms and groups; an id none of them holds leaves its name empty.
class LocalNames
{
public:
    LocalNames(AppDatabase &db, const QString &centerId)
    {
        for (const SubjectData &subject : db.subjects().select())
            m_subjects.insert(subject.id, subject.name);
        for (const RoomData &room : db.rooms().select(Rooms::centerId.equals(centerId)))
            m_rooms.insert(room.id, room.name);
        for (const GroupData &group : db.groups().select())
            m_groups.insert(group.id, group);
    }

    // Works on its own copy of the slot. The grade comes from the group, because the row has no
    // column for it; a slot without a group, or whose group is not in the table, keeps both its
    // group name and grade unset.
    ScheduleSession named(ScheduleSession slot) const
    {
        slot.subjectName = m_subjects.value(slot.subjectId);
        slot.roomName = m_rooms.value(slot.roomId);
        if (slot.groupId) {
            if (const auto group = m_groups.constFind(*slot.groupId); group != m_groups.cend()) {
                slot.groupName = group->groupName;
                slot.gradeLevel = group->gradeLevel;
            }
        }
        return slot;
    }

private:
    QHash<QString, QString> m_subjects;
    QHash<QString, QString> m_rooms;
    QHash<QString, GroupData> m_groups;
};

ScheduleSession sessionFromRow(const Session &row)
{
    ScheduleSession s;
    s.id = row.id;
    s.subjectId = row.subjectId;
    s.roomId = row.roomId;
    s.dayOfWeek = row.dayOfWeek;
    s.startTime = row.startTime;
    s.endTime = row.endTime;
    s.status = statusNamed(row.status);
    s.groupId = row.groupId;
    return s;
}

} // namespace

// The callbacks given to m_records hold this object's address and work on its m_local, so the
// repository has to stay where it was built for as long as they may run.
ScheduleRepository::ScheduleRepository(NetworkMonitor &network, std::shared_ptr<ScheduleRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getSessions(); },
          .writeCache =
              [this](const QList<ScheduleSession> &sessions) {
                  // replaceSessions leaves the time stamp alone, so a local write does not make an
                  // old backend list count as fresh.
                  if (m_local.hasSessions())
                      m_local.replaceSessions(sessions);
              },
          .database = &ScheduleRepository::_localDatabase,
          .table = &AppDatabase::sessions,
          .whereId = [](const QString &id) { return Sessions::id.equals(id); },
          .restoreFailureLine = QStringLiteral("❌ [ScheduleRepo] Error saving local session: "),
      })
{
}

// Asks isRegistered before get, so an absent database comes back as null; the local-table methods
// below test for that and then leave the table out.
std::shared_ptr<AppDatabase> ScheduleRepository::_localDatabase()
{
    ServiceLocator &locator = ServiceLocator::instance();
    return locator.isRegistered<AppDatabase>() ? locator.get<AppDatabase>() : nullptr;
}

QCoro::Task<QList<ScheduleSession>> ScheduleRepository::getSessions(bool forceRefresh)
{
    if (!forceRefresh) {
        // A time stamp in the future (the clock was set back) still counts as fresh.
        const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
        // A list stamped at 10:00:00 is 299,000 ms old at 10:04:59 and is served; at 10:05:00 it
        // is 300,000 ms old and the backend is asked.
        if (cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs) {
            const QList<ScheduleSession> cached = m_local.getSessions();
            // An empty cached list is not taken as an answer, however fresh its stamp, so the read
            // goes on to the backend or the local table.
            if (!cached.isEmpty()) {
                Console::print(
                    QStringLiteral("⚡ [ScheduleRepo] Returning cached sessions (%1)").arg(cached.size()));
                co_return cached;
            }
        }
    }

    // Being offline overrides forceRefresh and the age limit: the local slots are returned however
    // old they are.
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [ScheduleRepo] Offline: Returning local sessions"));
        co_return _getLocalSessions();
    }

    // The block also covers the merge and the cache write, so a failure in either ends in the
    // local list just as a timeout does.
    try {
        const QList<ScheduleSession> fetched
            = co_await Async::withTimeout(m_remote->getSessions(), remoteTimeLimitMs);
        // The local data is read after the answer, so a slot written meanwhile is kept.
        const QList<ScheduleSession> merged = _appendUnsynced(fetched, _getLocalSessions());
        // The merged list is cached rather than the bare answer; otherwise an unsynced slot would
        // vanish from the reads served by the cache afterwards.
        m_local.saveSessions(merged);
        co_return merged;
    } catch (...) {
        Console::print(
            QStringLiteral("❌ [ScheduleRepo] Remote fetch failed or timed out: ") + currentError());
    }
    co_return _getLocalSessions();
}

QList<ScheduleSession> ScheduleRepository::_getLocalSessions() const
{
    const QList<ScheduleSession> cached = m_local.getSessions();
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!cached.isEmpty() || !db)
        return cached;
    const QString centerId = CenterScope::currentCenterId().value_or(QString());
    const LocalNames names(*db, centerId);
    QList<ScheduleSession> sessions;
    for (const Session &row : db->sessions().select(Sessions::centerId.equals(centerId)))
        sessions.append(names.named(sessionFromRow(row)));
    // Later calls find this list and skip the table lookups. Since no time stamp is set here,
    // getSessions still goes to the backend when online.
    m_local.replaceSessions(sessions);
    return sessions;
}

// Adds to the backend's list the unsynced rows it lacks. With A and B fetched and unsynced rows
// for B and C, the result is A, B, C: B is already listed and is skipped, and C is taken from
// `local`. Without a database the fetched list is returned as it came.
QList<ScheduleSession> ScheduleRepository::_appendUnsynced(
    QList<ScheduleSession> fetched, const QList<ScheduleSession> &local) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return fetched;
    QSet<QString> listed;
    // Reading through as_const keeps the loop from detaching, and so copying, the shared list.
    for (const ScheduleSession &session : std::as_const(fetched))
        listed.insert(session.id);
    const QString centerId = CenterScope::currentCenterId().value_or(QString());
    for (const Session &row :
        db->sessions().select(Sessions::isSynced.equals(false) && Sessions::centerId.equals(centerId))) {
        if (listed.contains(row.id))
            continue;
        // The slot is copied from the local list and not rebuilt from the row, since the row lacks
        // the names and the teacher. An unsynced row with no counterpart in `local` adds nothing.
        for (const ScheduleSession &session : local) {
            if (session.id == row.id) {
                fetched.append(session);
                listed.insert(session.id);
                break;
            }
        }
    }
    return fetched;
}

void ScheduleRepository::_saveToDrift(const ScheduleSession &session, bool synced) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    if (!db || !centerId)
        return;
    // A database failure stops here, so the cache change and the backend call around this write
    // still go ahead.
    try {
        Session row;
        row.id = session.id;
        row.centerId = *centerId;
        row.subjectId = session.subjectId;
        row.roomId = session.roomId;
        // An empty group id is stored as no group, so the row does not point at a group without an
        // id.
        if (session.groupId && !session.groupId->isEmpty())
            row.groupId = session.groupId;
        row.dayOfWeek = session.dayOfWeek;
        row.startTime = session.startTime;
        row.endTime = session.endTime;
        row.status = enumName(session.status);
        // This flag steers what follows: _appendUnsynced picks up rows where it is false, and
        // ScheduleSync::push sends nothing for rows where it is true.
        row.isSynced = synced;
        row.updatedAt = Clock::instance().now();
        db->sessions().insertOrUpdate(row);
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRepo] Error saving local session: ") + currentError());
    }
}

void ScheduleRepository::_deleteFromDrift(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->sessions().deleteWhere(Sessions::id.equals(id));
    } catch (...) {
        Console::print(QStringLiteral("❌ [ScheduleRepo] Error deleting local session: ") + currentError());
    }
}

void ScheduleRepository::invalidateCache()
{
    m_local.clearCache();
}

// Rooms have no age limit here: each online call asks the backend, and the stored rooms serve only
// when that is impossible or fails.
QCoro::Task<QList<Room>> ScheduleRepository::getRooms()
{
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [ScheduleRepo] Offline: Returning local rooms"));
        co_return RoomsLocalSource::_readRooms();
    }
    try {
        const QList<Room> rooms = co_await Async::withTimeout(m_remote->getRooms(), remoteTimeLimitMs);
        // A failure to store the rooms also lands in the catch below, and the caller then gets the
        // stored rooms instead of the fetched ones.
        RoomsLocalSource().saveRooms(rooms);
        co_return rooms;
    } catch (...) {
        Console::print(
            QStringLiteral("❌ [ScheduleRepo] Remote rooms fetch failed or timed out: ") + currentError());
    }
    co_return RoomsLocalSource::_readRooms();
}

QCoro::Task<QList<ScheduleSession>> ScheduleRepository::checkScheduleConflict(
    qint64 dayOfWeek, QString startTime, QString endTime)
{
    // An empty list here means that nothing was checked, not that the time is free. Online, a
    // backend failure is not caught as it is in the reads above, so it reaches the caller.
    if (!m_network.isOnline())
        co_return {};
    co_return co_await m_remote->checkScheduleConflict(dayOfWeek, std::move(startTime), std::move(endTime));
}
