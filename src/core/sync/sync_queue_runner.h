#pragma once

#include <QCoroTask>

#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"

// The first stage of a run: sends the operations the repositories queued, oldest first. A failing
// operation is tried again after 2 and 4 seconds within the pass (3 attempts in all) and then waits
// for the next run; the pass goes on with the next operation. Operations that their area lets go
// together (the marks of one session) are first sent in one request, each then completed as if
// sent alone; when that request fails, each is sent alone as above. Only when the backend cannot be
// reached at all (a failure on the way after the retries) does the pass end and the run fail.
class SyncQueueRunner final : public SyncStage
{
public:
    static constexpr int maxAttempts = 3;

    QCoro::Task<> run(SyncService &engine) override;

    QCoro::Task<> _processSyncQueue(SyncService &engine);
    // Fails with the operation's last error once it is recorded in the queue.
    QCoro::Task<> _processOperation(SyncService &engine, SyncOperation operation);
    QCoro::Task<> _pushRecord(SyncService &engine, SyncOperation operation);
    QCoro::Task<> _deleteRecord(SyncService &engine, SyncOperation operation);

private:
    // The operations from `index` on, in queue order, that may go in one request with it; fewer
    // than two when it goes alone.
    static QList<QueuedPush> _pushesThatGoTogether(
        SyncService &engine, const QList<SyncOperation> &operations, qsizetype index);
    // True when the backend took them all and each was completed; false after a failure, with
    // every operation back as it was.
    QCoro::Task<bool> _pushTogether(SyncService &engine, QList<QueuedPush> pushes);
};
