/*
 * Registers two coroutines that return without touching the service they are given, as the push
 * and remove handlers of the "teachers" table.
 */
#include "features/teachers/data/teachers_sync.h"

#include "core/sync/sync_table_registry.h"

namespace {

QCoro::Task<> sendNothing(SyncService &, SyncOperation, std::optional<QJsonObject>)
{
    co_return;
}

QCoro::Task<> deleteNothing(SyncService &, QString)
{
    co_return;
}

} // namespace

void TeachersSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords(
        { .tableNames = { QStringLiteral("teachers") }, .push = &sendNothing, .remove = &deleteNothing });
}
