#pragma once

#include <QString>
#include <QStringList>

#include "core/sync/queued_record.h"
#include "core/utils/enum_names.h"

class AppDatabase;
class SyncQueue;

// What the areas' sync executors share about the local rows of the synchronised tables.
namespace SyncedRows {

// The enum value a row's column names, or `fallback` for a name it does not know.
template<typename E> E enumOr(const QString &name, E fallback)
{
    return enumFromName<E>(name).value_or(fallback);
}

// The ids of the table's rows still marked unsynced.
template<typename TableType, typename SyncedColumn>
QStringList unsyncedIds(const TableType &table, const SyncedColumn &isSynced)
{
    QStringList ids;
    for (const auto &row : table.select(isSynced.equals(false)))
        ids.append(row.id);
    return ids;
}

// Sets isSynced and no other column, so the row's updatedAt stays its own.
template<typename TableType, typename Column>
void markSynced(TableType &table, const Column &idColumn, const QString &id)
{
    typename TableType::Companion changes;
    changes.isSynced = true;
    table.update(changes, idColumn.equals(id));
}

// Whether the pull may write the record: its local row carries no change of its own and no
// delete of it waits in the queue.
template<typename TableType, typename IdColumn>
bool mayPullOver(const TableType &table, const IdColumn &id, const QString &recordId, const SyncQueue &queue,
    const QStringList &entityNames)
{
    if (QueuedRecord::hasPendingDelete(queue, entityNames, recordId))
        return false;
    const auto local = table.selectOneOrNone(id.equals(recordId));
    return !local || local->isSynced;
}

// Inside a catch, after a pulled record could not be written: a write the machine refused
// (read-only, full disk) is thrown on, since every later write would meet it too; any other
// failure is the record's own.
void rethrowIfStorageFailure();

// The local student's name, empty when there is none or it cannot be read: a payment or a mark
// sent to the backend carries it.
QString studentName(AppDatabase &database, const QString &studentId);

} // namespace SyncedRows
