/*
 * Sends unsynced rows one at a time, each send finishing before the next begins. A table's ids are
 * read only when its turn comes, so they reflect what earlier sends changed locally. A row's
 * failure is logged and passed over unless local storage refused, while whatever escapes a table
 * is logged again and rethrown to fail the run.
 */
#include "core/sync/sync_table_push.h"

#include <QPointer>

#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/sync/queued_record.h"
#include "core/sync/sync_center_guard.h"
#include "core/sync/sync_table_registry.h"
#include "platform/console.h"

QCoro::Task<> SyncTablePush::run(SyncService &engine)
{
    co_await _pushChanges(engine);
}

QCoro::Task<> SyncTablePush::_pushChanges(SyncService &engine)
{
    // Stands outside the try, so a throw here fails the stage before any row is read.
    SyncCenterGuard::ensureLocalDataBelongsToRun();
    Console::print(QStringLiteral("📤 Pushing changes to server..."));
    // The engine can be destroyed while a send is awaited; this pointer is then null and the
    // reference must not be used.
    QPointer<SyncService> alive(&engine);
    try {
        const QList<UnsyncedRowsPush> tables = engine.tables().unsyncedRowsPushes();
        for (const UnsyncedRowsPush &table : tables) {
            co_await pushTable(engine, table);
            if (!alive)
                break;
        }
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pushing changes: ") + errorText(std::current_exception()));
        throw;
    }
    Console::print(QStringLiteral("✅ Push completed successfully"));
}

QCoro::Task<> SyncTablePush::pushTable(SyncService &engine, UnsyncedRowsPush table)
{
    QStringList ids;
    try {
        ids = table.unsyncedIds(engine.database());
    } catch (...) {
        Console::print(table.tableFailure + errorText(std::current_exception()));
        // With failsThePush set, later tables are not tried; otherwise only this table is skipped.
        if (table.failsThePush)
            throw;
        co_return;
    }
    co_await pushRows(engine, std::move(table), std::move(ids));
}

QCoro::Task<> SyncTablePush::pushRows(SyncService &engine, UnsyncedRowsPush table, QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    Console::print(QStringLiteral("Pushing ") + QString::number(ids.size()) + table.countLabel);
    QPointer<SyncService> alive(&engine);
    for (const QString &id : std::as_const(ids)) {
        // The change that left the row unsynced is being sent right now; its answer settles it.
        if (engine.isSendUnderWay(table.tableName, id))
            continue;
        std::exception_ptr failure;
        try {
            // Looked up for each row, since the queue may change while an earlier send is awaited.
            const std::optional<QJsonObject> record
                = QueuedRecord::newestRecord(engine.queue(), table.tableName, id);
            QCoro::Task<> send = table.send(engine, id, record);
            co_await std::move(send);
        } catch (...) {
            failure = std::current_exception();
        }
        // Comes before the failure is examined: once the engine is gone, the remaining ids are
        // dropped without a log line.
        if (!alive)
            co_return;
        if (!failure)
            continue;
        Console::print(table.rowFailure + id + QStringLiteral(": ") + errorText(failure));
        // The row reached the backend but this machine refused to mark it: every later row would
        // meet the same refusal.
        if (isLocalStorageFailure(failure))
            std::rethrow_exception(failure);
    }
}
