/*
 * Turns one record change into a pending operation, gives it to the registered sync engine and
 * then prints a line naming it. Each call builds a new operation with its own id, even for a
 * record handed over before.
 */
#include "core/sync/record_change_queue.h"

#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "platform/console.h"
#include "platform/service_locator.h"

void queueRecordChange(const QString &tag, SyncOperationType type, const QString &entity, const QString &recordId,
                       const std::optional<QJsonObject> &record)
{
    const std::shared_ptr<SyncService> engine = ServiceLocator::instance().find<SyncService>();
    if (!engine)
        return;
    engine->addSyncOperation(SyncOperation::pending(type, entity, recordId, SyncOperation::recordData(recordId, record)));
    Console::print(QStringLiteral("🔄 [") + tag + QStringLiteral("] Queued ") + textOf(type)
                   + QStringLiteral(" operation for ") + entity + QStringLiteral(" (") + recordId + QLatin1Char(')'));
}
