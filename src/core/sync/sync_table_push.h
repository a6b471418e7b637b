#pragma once

#include <QCoroTask>
#include <QStringList>

#include "core/sync/sync_service.h"

struct UnsyncedRowsPush;

// The second stage of a run: sends every local row still marked unsynced in the tables the areas
// registered, table after table in the order of registration, and marks each synced once sent. A
// row that fails stays unsynced for the next run and the others go on; a row this machine refused
// to mark (a read-only file, a full disk) fails the stage. A queued copy of the same record still
// waiting lends its fields, so the table push and the queue send a record alike.
class SyncTablePush final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pushChanges(SyncService &engine);

private:
    QCoro::Task<> pushTable(SyncService &engine, UnsyncedRowsPush table);
    QCoro::Task<> pushRows(SyncService &engine, UnsyncedRowsPush table, QStringList ids);
};
