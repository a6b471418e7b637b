#pragma once

#include <QCoroTask>

#include "core/sync/sync_service.h"

// The last stage of a run: reads from the backend the kinds of record the areas registered, in the
// order of registration, and writes them into the local tables, marked synced, so that any session
// can be marked offline. Each kind is written in one transaction; a kind that fails writes its line
// and the next kind pulls, and the stage then fails, naming the kinds that did not come whole. A
// write the machine refused (a read-only file, a full disk) fails the stage at once. A local row
// still unsynced keeps its change, a record whose delete is still queued is not brought back, and
// nothing is deleted. Without a centre nothing is written and the stage fails.
class SyncPull final : public SyncStage
{
public:
    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _pullChanges(SyncService &engine);
};
