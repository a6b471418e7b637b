/*
 * Keeps what the areas register in the order added; only queued records are checked for
 * duplicates, as they are found by table name.
 */
#include "core/sync/sync_table_registry.h"

#include <stdexcept>
#include <utility>

void SyncTableRegistry::addQueuedRecords(QueuedRecordExecutors executors)
{
    // Every name is checked before the append, so a throw leaves the registry unchanged.
    for (const QString &name : std::as_const(executors.tableNames)) {
        if (queuedRecordsOf(name))
            throw std::logic_error(("Queued records of " + name + " are registered twice").toStdString());
    }
    m_queuedRecords.append(std::move(executors));
}

void SyncTableRegistry::addUnsyncedRowsPush(UnsyncedRowsPush push)
{
    m_unsyncedRowsPushes.append(std::move(push));
}

void SyncTableRegistry::addPull(PulledKind pulled)
{
    m_pulls.append(std::move(pulled));
}

const QueuedRecordExecutors *SyncTableRegistry::queuedRecordsOf(const QString &tableName) const
{
    // The pointer returned leads into the list, so a later addQueuedRecords() may invalidate it.
    for (const QueuedRecordExecutors &executors : m_queuedRecords) {
        if (executors.tableNames.contains(tableName))
            return &executors;
    }
    return nullptr;
}
