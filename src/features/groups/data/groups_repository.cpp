/*
 * Serves groups from two local stores, the cached list in m_local and the rows of the groups
 * table, with the backend behind them. An unfiltered backend read refreshes both stores; when the
 * backend cannot answer, the table rows are laid over the cached list instead. The isSynced flag
 * ties reads and writes together: a write first stores its row as unsynced, reads leave such rows
 * untouched, and the stored step of an accepted write marks the row synced. Writes describe their
 * local, remote and queued parts in a RecordChanges::Write and hand it to writeThrough.
 */
#include "features/groups/data/groups_repository.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/error/app_exceptions.h"
#include "core/error/record_not_found_exception.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/sync/write_through.h"
#include "features/groups/data/local_group_list.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

// A list must be younger than this to count as fresh: saved at 10:00:00, it still answers at
// 10:04:59 (299,000 ms) but no longer at 10:05:00 (300,000 ms).
constexpr qint64 cacheLifetimeMs = 300'000;
// Bounds the backend reads of getGroups and fetchGroup; a read that runs out of time is handled
// like any other failed one, so the groups kept here answer.
constexpr qint64 remoteReadTimeLimitMs = 30'000;
const QString groupsEntity = QStringLiteral("groups");
const QString groupsTag = QStringLiteral("GroupsRepo");

// The group as a queued create or update carries it: its row and, when it has them, its slots.
QJsonObject recordOf(const Group &group)
{
    QJsonObject record = group.toJson().toObject();
    if (!group.sessions.isEmpty()) {
        QJsonArray slotList;
        for (const ScheduleSession &slot : group.sessions)
            slotList.append(slot.toJson().toObject());
        // insert replaces a value already under this key, so the queued record carries the slots
        // exactly as converted here.
        record.insert(QStringLiteral("sessions"), slotList);
    }
    return record;
}

// A group rebuilt from its local row, for a group the cache does not hold.
Group groupFromRow(const GroupData &row)
{
    Group group;
    group.id = row.id;
    group.centerId = row.centerId;
    group.courseId = row.courseId;
    group.groupName = row.groupName;
    group.maxStudents = row.maxStudents;
    group.currentStudents = row.currentStudents;
    // A status text that names no GroupStatus becomes active, so an unreadable status does not
    // cost the user the whole group.
    group.status = enumFromName<GroupStatus>(row.status).value_or(GroupStatus::active);
    group.isActive = row.isActive;
    group.groupType = QStringLiteral("group");
    group.paymentMethod = QStringLiteral("monthly");
    // The row carries no course name, so the group's own name fills the field.
    group.courseName = row.groupName;
    // The row has a single time, that of its last local write (see rowOf), which has to serve as
    // both creation and update time.
    group.createdAt = row.updatedAt;
    group.updatedAt = row.updatedAt;
    return group;
}

// The values are matched to GroupData by position, so a change in that struct's field order must
// be repeated here. The centre comes from the caller, not from the group, and `now` records when
// the row was written rather than when the group was last edited. The status is stored by name,
// the form groupFromRow reads back.
GroupData rowOf(const Group &group, const QString &centerId, bool synced, const QDateTime &now)
{
    return GroupData { group.id, centerId, group.courseId, group.groupName, group.groupCode, group.gradeLevel,
        group.description, group.maxStudents, group.currentStudents, group.monthlyFee, enumName(group.status),
        group.isActive, group.locationName, group.groupType, group.paymentMethod, synced, now };
}

} // namespace

// The callbacks given to m_records capture `this` and work on m_local, so the repository has to
// stay where it was built while they are in use. The network monitor is held by reference and must
// outlive the repository.
GroupsRepository::GroupsRepository(NetworkMonitor &network, std::shared_ptr<GroupsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getGroups(); },
          .writeCache = [this](const QList<Group> &groups) { m_local.saveGroups(groups); },
          .database = &GroupsRepository::_localDatabase,
          .table = &AppDatabase::groups,
          .whereId = [](const QString &id) { return Groups::id.equals(id); },
          .restoreFailureLine = QStringLiteral("⚠️ [GroupsRepo] Could not put the local group back: "),
      })
{
}

std::shared_ptr<AppDatabase> GroupsRepository::_localDatabase()
{
    return ServiceLocator::instance().find<AppDatabase>();
}

// Tries up to three sources in turn: the fresh cache, the backend, the local groups. A filtered
// request skips the cache shortcut even when the cache is fresh, and an empty cached list is not
// taken as an answer, so both go on to the backend when online.
QCoro::Task<QList<Group>> GroupsRepository::getGroups(GroupFilters filters, bool forceRefresh)
{
    const bool filtered = !filters.isEmpty();
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    const bool fresh = cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs;
    if (!forceRefresh && fresh && !filtered) {
        // The local tables are read now, as the cached text is taken: the answer is the groups as
        // they were when asked.
        const std::optional<LocalGroupList::Tables> tables = _localTables();
        const QList<Group> cached = co_await m_local.getGroupsOffThread();
        if (!cached.isEmpty()) {
            Console::print(QStringLiteral("⚡ [GroupsRepo] Returning cached data (%1)").arg(cached.size()));
            co_return _laidOver(cached, tables);
        }
    }
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [GroupsRepo] Offline: Returning local data"));
        const QList<Group> local = co_await _localGroupsOffThread();
        co_return _applyFilters(local, filters);
    }
    try {
        if (filtered) {
            const QList<Group> fetched
                = co_await Async::withTimeout(m_remote->getGroups(filters), remoteReadTimeLimitMs);
            // The merge adds unsynced groups without looking at the filters, so they are applied
            // again to the combined list. Nothing is saved on this path: a filtered result is only
            // part of the centre's groups and would replace the full cached list.
            co_return _applyFilters(_mergeUnsyncedGroups(fetched), filters);
        }
        const QList<Group> fetched
            = co_await Async::withTimeout(m_remote->getGroups(), remoteReadTimeLimitMs);
        _saveSyncedGroups(fetched);
        // Merging has to come before saveGroups: it looks up the full cached copy of each unsynced
        // group, and the save then overwrites that list. Reversed, those groups would be missing
        // from the cache and could only be rebuilt from their sparser rows.
        const QList<Group> merged = _mergeUnsyncedGroups(fetched);
        m_local.saveGroups(merged);
        co_return merged;
    } catch (...) {
        Console::print(QStringLiteral("❌ [GroupsRepo] Remote fetch failed: ") + currentError());
    }
    // Reached only after a failed backend read. The fallback stands below the catch block because
    // C++ does not allow co_await inside a handler.
    const QList<Group> local = co_await _localGroupsOffThread();
    co_return _applyFilters(local, filters);
}

QList<Group> GroupsRepository::_localGroups(const QList<Group> &cached) const
{
    return _laidOver(cached, _localTables());
}

QCoro::Task<QList<Group>> GroupsRepository::_localGroupsOffThread() const
{
    // The tables are read before the suspension, so a write that runs while the list is being
    // parsed cannot mix later rows into an earlier list.
    const std::optional<LocalGroupList::Tables> tables = _localTables();
    const QList<Group> cached = co_await m_local.getGroupsOffThread();
    co_return _laidOver(cached, tables);
}

// Reads the rows of the current centre only. An empty optional means the tables could not be read,
// which _laidOver treats differently from tables that were read and hold no rows.
std::optional<LocalGroupList::Tables> GroupsRepository::_localTables() const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return std::nullopt;
    try {
        return LocalGroupList::readTables(*db, CenterScope::currentOrEmpty());
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] Could not read the local groups: ") + currentError());
    }
    return std::nullopt;
}

QList<Group> GroupsRepository::_laidOver(
    const QList<Group> &cached, const std::optional<LocalGroupList::Tables> &tables)
{
    return tables ? LocalGroupList::layOver(cached, *tables) : cached;
}

// The given filters must all match: with course c1 and status active, a suspended group of c1 is
// dropped. Filters left out let every group pass, and the order of the input is kept.
QList<Group> GroupsRepository::_applyFilters(const QList<Group> &groups, const GroupFilters &filters)
{
    QList<Group> kept;
    for (const Group &group : groups) {
        if (filters.courseId && group.courseId != *filters.courseId)
            continue;
        if (filters.status && group.status != *filters.status)
            continue;
        if (filters.gradeLevel && group.gradeLevel != filters.gradeLevel)
            continue;
        kept.append(group);
    }
    return kept;
}

// Adds the current centre's unsynced groups that the given list lacks. With fetched [C] and
// unsynced rows read as A, B, the result is [B, A, C]. A group already in the list keeps the copy
// it has there, even if its local row is unsynced. If reading fails, the list comes back with
// whatever was added up to then.
QList<Group> GroupsRepository::_mergeUnsyncedGroups(QList<Group> groups) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return groups;
    try {
        const QList<Group> cached = m_local.getGroups();
        QSet<QString> listed;
        for (const Group &group : std::as_const(groups))
            listed.insert(group.id);
        const QList<GroupData> rows = db->groups().select(
            Groups::isSynced.equals(false) && Groups::centerId.equals(CenterScope::currentOrEmpty()));
        // Each goes to the front: the last row read ends up first.
        for (const GroupData &row : rows) {
            // The cached copy is preferred because the row lacks some of the group's data, such as
            // its slots.
            const qsizetype index = RecordsById::indexOf(cached, row.id);
            const Group group = index >= 0 ? cached.at(index) : groupFromRow(row);
            if (group.id.isEmpty() || listed.contains(group.id))
                continue;
            listed.insert(group.id);
            groups.prepend(group);
        }
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [GroupsRepo] Error merging unsynced groups: ") + currentError());
    }
    return groups;
}

QCoro::Task<Group> GroupsRepository::getGroup(QString id)
{
    const FetchedGroup fetched = co_await fetchGroup(id);
    co_return fetched.group;
}

// Any backend failure, including its answer that the group does not exist, leads to the local
// lookup; the not-found error is thrown only when that finds nothing either. A fetched group is
// written to its table row but not to the cached list.
QCoro::Task<FetchedGroup> GroupsRepository::fetchGroup(QString id)
{
    if (m_network.isOnline()) {
        try {
            const Group group = co_await Async::withTimeout(m_remote->getGroup(id), remoteReadTimeLimitMs);
            _saveSyncedGroups({ group });
            co_return FetchedGroup { group, true };
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [GroupsRepo] Remote getGroup(") + id
                + QStringLiteral(") failed (") + currentError() + QStringLiteral("), falling back to local"));
        }
    }
    const QList<Group> kept = _localGroups(m_local.getGroups());
    const qsizetype index = RecordsById::indexOf(kept, id);
    if (index < 0)
        throw RecordNotFoundException(QStringLiteral("المجموعة غير موجودة محلياً"));
    co_return FetchedGroup { kept.at(index), false };
}

void GroupsRepository::_saveSyncedGroups(const QList<Group> &groups) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || groups.isEmpty())
        return;
    try {
        // A group changed here and not yet sent keeps its local row: the queued push sends that row.
        QSet<QString> unsynced;
        // Taken across all centres and before the batch starts, so the batch only has to check ids
        // in memory.
        for (const GroupData &row : db->groups().select(Groups::isSynced.equals(false)))
            unsynced.insert(row.id);
        const QString centerId = CenterScope::currentOrEmpty();
        const QDateTime now = Clock::instance().now();
        db->batch([&](Batch &batch) {
            for (const Group &group : groups) {
                if (!unsynced.contains(group.id))
                    batch.insert(db->groups(), rowOf(group, centerId, true, now), InsertMode::InsertOrUpdate);
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Failed to save group to the local database: ")
            + currentError());
    }
}

// Database errors are logged and not passed on, so a failed row write does not stop the
// surrounding group write from reaching the backend or the queue.
void GroupsRepository::_saveToDrift(const Group &group, bool synced) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->groups().insertOrUpdate(
            rowOf(group, CenterScope::currentOrEmpty(), synced, Clock::instance().now()));
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Failed to save group to the local database: ")
            + currentError());
    }
}

void GroupsRepository::_deleteFromDrift(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->groups().deleteWhere(Groups::id.equals(id));
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Failed to delete group from the local database: ")
            + currentError());
    }
}

// Deletes do not count: a waiting delete will not bring the record into being on the backend, so
// an edit has nothing to wait for. Without a sync engine nothing can be queued and the answer is
// false.
bool GroupsRepository::_isQueued(const QString &entity, const QString &recordId) const
{
    const std::shared_ptr<SyncService> engine = ServiceLocator::instance().find<SyncService>();
    if (!engine)
        return false;
    const QList<SyncOperation> pending = engine->queue().getPendingOperations();
    return std::any_of(pending.begin(), pending.end(), [&](const SyncOperation &operation) {
        return operation.tableName == entity && operation.recordId == recordId
            && operation.type != SyncOperationType::Delete;
    });
}

QCoro::Task<Group> GroupsRepository::addGroup(Group group)
{
    // The id must be settled before the write is built, since the undo, the local row and the
    // queued operation all use it. A group that arrives with an id keeps its own times.
    if (group.id.isEmpty()) {
        group.id = Ids::newUuid();
        group.createdAt = Clock::instance().now();
        group.updatedAt = group.createdAt;
    }
    RecordChanges::Write<Group> write {
        .local =
            [&] {
                // The undo is taken before the cache and the row change, so it holds the earlier
                // state. It lies outside the try block so that it is still returned when the local
                // save fails.
                RecordChanges::UndoLocal undo = m_records.undoFor(group.id);
                try {
                    m_records.put(group);
                    _saveToDrift(group, false);
                } catch (...) {
                    Console::print(
                        QStringLiteral("⚠️ [GroupsRepo] Local cache save exception: ") + currentError());
                }
                return undo;
            },
        .remote = [&] { return m_remote->addGroup(group); },
        .stored = [&](const Group &) { _saveToDrift(group, true); },
        .queued = { SyncOperationType::Create, groupsEntity, group.id, recordOf(group), groupsTag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online add failed, queueing offline: "),
    };
    // The callbacks refer to `group` by reference; it is a by-value parameter kept in this
    // coroutine's frame, so it stays alive until the awaited write ends.
    const std::optional<Group> stored = co_await writeThrough(m_network, std::move(write));
    // An empty result means the backend has not stored the group yet, so the caller gets the local
    // one with the id assigned above.
    co_return stored.value_or(group);
}

QCoro::Task<> GroupsRepository::updateGroup(Group group)
{
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(group.id);
                m_records.put(group);
                _saveToDrift(group, false);
                return undo;
            },
        .remote = [&] { return m_remote->updateGroup(group); },
        .stored = [&] { _saveToDrift(group, true); },
        .queued = { SyncOperationType::Update, groupsEntity, group.id, recordOf(group), groupsTag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online update failed, queueing offline: "),
        // A group made offline is not on the backend until its queued creation runs; the edit
        // waits with it.
        .waitsForQueue =
            [&](std::exception_ptr failure) {
                // An exception_ptr can only be examined by rethrowing it. Only a record the
                // backend does not have, with a create or update still queued for it, makes the
                // edit wait; other failures give false.
                try {
                    std::rethrow_exception(failure);
                } catch (const RecordNotFoundException &) {
                    return _isQueued(groupsEntity, group.id);
                } catch (...) {
                }
                return false;
            },
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> GroupsRepository::deleteGroup(QString id)
{
    RecordChanges::Write<void> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(id);
                m_records.removeFromCache(id);
                // Without a cache time the freshness test in getGroups fails, so the next
                // unfiltered read asks the backend when online instead of trusting the shortened
                // list.
                m_local.clearCacheTime();
                _deleteFromDrift(id);
                return undo;
            },
        .remote = [&] { return m_remote->deleteGroup(id); },
        .queued = { SyncOperationType::Delete, groupsEntity, id, std::nullopt, groupsTag },
        .failureLine = QStringLiteral("⚠️ [GroupsRepo] Online delete failed, queueing offline: "),
    };
    co_await writeThrough(m_network, std::move(write));
}
