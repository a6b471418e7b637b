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
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/utils/records_by_id.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

constexpr qint64 cacheLifetimeMs = 300'000;
constexpr qint64 remoteReadTimeLimitMs = 30'000;
const QString groupsEntity = QStringLiteral("groups");

// The group as a queued create or update carries it: its row and, when it has them, its slots.
QJsonObject recordOf(const Group &group)
{
    QJsonObject record = group.toJson().toObject();
    if (!group.sessions.isEmpty()) {
        QJsonArray slotList;
        for (const ScheduleSession &slot : group.sessions)
            slotList.append(slot.toJson().toObject());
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
    group.status = enumFromName<GroupStatus>(row.status).value_or(GroupStatus::active);
    group.isActive = row.isActive;
    group.groupType = QStringLiteral("group");
    group.paymentMethod = QStringLiteral("monthly");
    group.courseName = row.groupName;
    group.createdAt = row.updatedAt;
    group.updatedAt = row.updatedAt;
    return group;
}

GroupData rowOf(const Group &group, const QString &centerId, bool synced, const QDateTime &now)
{
    return GroupData{group.id,
                     centerId,
                     group.courseId,
                     group.groupName,
                     group.groupCode,
                     group.gradeLevel,
                     group.description,
                     group.maxStudents,
                     group.currentStudents,
                     group.monthlyFee,
                     enumName(group.status),
                     group.isActive,
                     group.locationName,
                     group.groupType,
                     group.paymentMethod,
                     synced,
                     now};
}

} // namespace

GroupsRepository::GroupsRepository(NetworkMonitor &network, std::shared_ptr<GroupsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

std::shared_ptr<AppDatabase> GroupsRepository::_localDatabase()
{
    return ServiceLocator::instance().find<AppDatabase>();
}

QString GroupsRepository::_getCenterId() const
{
    return CenterScope::currentCenterId().value_or(QString());
}

QCoro::Task<QList<Group>> GroupsRepository::getGroups(GroupFilters filters, bool forceRefresh)
{
    const bool filtered = !filters.isEmpty();
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    const bool fresh = cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs;
    if (!forceRefresh && fresh && !filtered) {
        const QList<Group> cached = m_local.getGroups();
        if (!cached.isEmpty()) {
            Console::print(QStringLiteral("⚡ [GroupsRepo] Returning cached data (%1)").arg(cached.size()));
            co_return cached;
        }
    }
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [GroupsRepo] Offline: Returning local data"));
        co_return _applyFilters(m_local.getGroups(), filters);
    }
    try {
        if (filtered) {
            const QList<Group> fetched = co_await Async::withTimeout(m_remote->getGroups(filters), remoteReadTimeLimitMs);
            co_return _applyFilters(_mergeUnsyncedGroups(fetched), filters);
        }
        const QList<Group> fetched = co_await Async::withTimeout(m_remote->getGroups(), remoteReadTimeLimitMs);
        _saveSyncedGroups(fetched);
        const QList<Group> merged = _mergeUnsyncedGroups(fetched);
        m_local.saveGroups(merged);
        co_return merged;
    } catch (...) {
        Console::print(QStringLiteral("❌ [GroupsRepo] Remote fetch failed: ") + currentError());
    }
    co_return _applyFilters(m_local.getGroups(), filters);
}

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
        const QList<GroupData> rows =
            db->groups().select(Groups::isSynced.equals(false) && Groups::centerId.equals(_getCenterId()));
        // Each goes to the front: the last row read ends up first.
        for (const GroupData &row : rows) {
            const qsizetype index = RecordsById::indexOf(cached, row.id);
            const Group group = index >= 0 ? cached.at(index) : groupFromRow(row);
            if (group.id.isEmpty() || listed.contains(group.id))
                continue;
            listed.insert(group.id);
            groups.prepend(group);
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Error merging unsynced groups: ") + currentError());
    }
    return groups;
}

QCoro::Task<Group> GroupsRepository::getGroup(QString id)
{
    const FetchedGroup fetched = co_await fetchGroup(id);
    co_return fetched.group;
}

QCoro::Task<FetchedGroup> GroupsRepository::fetchGroup(QString id)
{
    if (m_network.isOnline()) {
        try {
            const Group group = co_await Async::withTimeout(m_remote->getGroup(id), remoteReadTimeLimitMs);
            _saveSyncedGroups({group});
            co_return FetchedGroup{group, true};
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [GroupsRepo] Remote getGroup(") + id + QStringLiteral(") failed (")
                           + currentError() + QStringLiteral("), falling back to local"));
        }
    }
    const QList<Group> cached = m_local.getGroups();
    const qsizetype index = RecordsById::indexOf(cached, id);
    if (index < 0)
        throw RecordNotFoundException(QStringLiteral("المجموعة غير موجودة محلياً"));
    co_return FetchedGroup{cached.at(index), false};
}

void GroupsRepository::_saveSyncedGroups(const QList<Group> &groups) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db || groups.isEmpty())
        return;
    try {
        // A group changed here and not yet sent keeps its local row: the queued push sends that row.
        QSet<QString> unsynced;
        for (const GroupData &row : db->groups().select(Groups::isSynced.equals(false)))
            unsynced.insert(row.id);
        const QString centerId = _getCenterId();
        const QDateTime now = Clock::instance().now();
        db->batch([&](Batch &batch) {
            for (const Group &group : groups) {
                if (!unsynced.contains(group.id))
                    batch.insert(db->groups(), rowOf(group, centerId, true, now), InsertMode::InsertOrUpdate);
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Failed to save group to the local database: ") + currentError());
    }
}

void GroupsRepository::_saveToDrift(const Group &group, bool synced) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->groups().insertOrUpdate(rowOf(group, _getCenterId(), synced, Clock::instance().now()));
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Failed to save group to the local database: ") + currentError());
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

void GroupsRepository::_queueSyncOperation(SyncOperationType type, const QString &entity, const QString &recordId,
                                           std::optional<QJsonObject> record) const
{
    RecordChanges::queue(type, entity, recordId, record, QStringLiteral("GroupsRepo"));
}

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

void GroupsRepository::_putInCache(const Group &group) const
{
    QList<Group> groups = m_local.getGroups();
    RecordsById::put(groups, group);
    m_local.saveGroups(groups);
}

GroupsRepository::LocalGroupCopy GroupsRepository::_takeLocalCopy(const QString &id) const
{
    LocalGroupCopy copy;
    copy.id = id;
    const QList<Group> cached = m_local.getGroups();
    copy.cachedIndex = RecordsById::indexOf(cached, id);
    if (copy.cachedIndex >= 0)
        copy.cached = cached.at(copy.cachedIndex);
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        try {
            copy.row = db->groups().selectOneOrNone(Groups::id.equals(id));
        } catch (...) {
        }
    }
    return copy;
}

void GroupsRepository::_restoreLocalCopy(const LocalGroupCopy &copy) const
{
    try {
        // Only this group's entry goes back: other writes may have changed the list meanwhile.
        QList<Group> groups = m_local.getGroups();
        RecordsById::restore(groups, copy.id, copy.cached, copy.cachedIndex);
        m_local.saveGroups(groups);
        if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
            db->transaction([&] {
                db->groups().deleteWhere(Groups::id.equals(copy.id));
                if (copy.row)
                    db->groups().insert(*copy.row);
            });
        }
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Could not put the local group back: ") + currentError());
    }
}

QCoro::Task<Group> GroupsRepository::addGroup(Group group)
{
    if (group.id.isEmpty()) {
        group.id = Ids::newUuid();
        group.createdAt = Clock::instance().now();
        group.updatedAt = group.createdAt;
    }
    const LocalGroupCopy before = _takeLocalCopy(group.id);
    try {
        _putInCache(group);
        _saveToDrift(group, false);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [GroupsRepo] Local cache save exception: ") + currentError());
    }
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Create, groupsEntity, group.id, recordOf(group));
        co_return group;
    }
    std::exception_ptr failure;
    try {
        const Group stored = co_await m_remote->addGroup(group);
        _saveToDrift(group, true);
        co_return stored;
    } catch (...) {
        failure = std::current_exception();
    }
    RecordChanges::settleFailure(
        failure, [&] { _restoreLocalCopy(before); }, QStringLiteral("⚠️ [GroupsRepo] Online add failed, queueing offline: "));
    _queueSyncOperation(SyncOperationType::Create, groupsEntity, group.id, recordOf(group));
    co_return group;
}

QCoro::Task<> GroupsRepository::updateGroup(Group group)
{
    const LocalGroupCopy before = _takeLocalCopy(group.id);
    _putInCache(group);
    _saveToDrift(group, false);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Update, groupsEntity, group.id, recordOf(group));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->updateGroup(group);
        _saveToDrift(group, true);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // A group made offline is not on the backend until its queued creation runs; the edit waits
    // with it.
    bool waitsForCreation = false;
    try {
        std::rethrow_exception(failure);
    } catch (const RecordNotFoundException &) {
        waitsForCreation = _isQueued(groupsEntity, group.id);
    } catch (...) {
    }
    if (!waitsForCreation) {
        RecordChanges::settleFailure(
            failure, [&] { _restoreLocalCopy(before); }, QStringLiteral("⚠️ [GroupsRepo] Online update failed, queueing offline: "));
    }
    _queueSyncOperation(SyncOperationType::Update, groupsEntity, group.id, recordOf(group));
}

QCoro::Task<> GroupsRepository::deleteGroup(QString id)
{
    const LocalGroupCopy before = _takeLocalCopy(id);
    QList<Group> groups = m_local.getGroups();
    groups.removeIf([&](const Group &group) { return group.id == id; });
    m_local.saveGroups(groups);
    m_local.clearCacheTime();
    _deleteFromDrift(id);
    if (!m_network.isOnline()) {
        _queueSyncOperation(SyncOperationType::Delete, groupsEntity, id);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_remote->deleteGroup(id);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    RecordChanges::settleFailure(
        failure, [&] { _restoreLocalCopy(before); }, QStringLiteral("⚠️ [GroupsRepo] Online delete failed, queueing offline: "));
    _queueSyncOperation(SyncOperationType::Delete, groupsEntity, id);
}
