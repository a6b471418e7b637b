/*
 * Answers questions about one record by scanning the sync queue's operations without changing
 * them. Both lookups match on table name and record id and share one test of what still waits, so
 * an operation counts until it is completed.
 */
#include "core/sync/queued_record.h"

#include <QJsonValue>
#include <QStringList>

#include "core/sync/sync_queue.h"
#include "core/utils/json_read.h"

namespace {

bool isWaiting(const SyncOperation &operation)
{
    // Failed and in-progress operations count as waiting too, so a change whose send failed still
    // supplies its record or its delete.
    return operation.status != SyncOperationStatus::Completed;
}

} // namespace

std::optional<QJsonObject> QueuedRecord::newestRecord(
    const SyncQueue &queue, const QString &tableName, const QString &recordId)
{
    const QList<SyncOperation> &operations = queue.operations();
    for (auto it = operations.crbegin(); it != operations.crend(); ++it) {
        if (it->tableName != tableName || it->recordId != recordId || it->type == SyncOperationType::Delete
            || !isWaiting(*it))
            continue;
        const QJsonValue record = it->data.value(QStringLiteral("record"));
        // An operation without a record is passed over, so an older one can still answer.
        if (record.isUndefined() || record.isNull())
            continue;
        if (!record.isObject())
            throw JsonReadError(
                QStringLiteral("\"record\" of operation ") + it->id + QStringLiteral(" must be a map"));
        return record.toObject();
    }
    return std::nullopt;
}

bool QueuedRecord::hasPendingDelete(
    const SyncQueue &queue, const QStringList &tableNames, const QString &recordId)
{
    for (const SyncOperation &operation : queue.operations()) {
        if (operation.type == SyncOperationType::Delete && operation.recordId == recordId
            && tableNames.contains(operation.tableName) && isWaiting(operation))
            return true;
    }
    return false;
}
