/*
 * Sends queued changes to the backend from a snapshot of the pending and failed operations, worked
 * through in queue order. At each position it first looks for neighbours that can share one
 * request; an operation with none, or from a group whose request failed, goes through the retry
 * loop, which hands it to the push or the delete step. Both steps use the executors registered for
 * the table, so no table is named here. Progress lives in the engine's queue: an operation is in
 * progress while it is sent, then is removed, marked failed or put back as it was. The engine may
 * be destroyed during a wait, so it is checked before being used again.
 */
#include "core/sync/sync_queue_runner.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>

#include "core/database/app_database.h"
#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/queued_record.h"
#include "core/sync/sync_center_guard.h"
#include "core/utils/json_read.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Failures that give the same answer however often they are sent again.
bool isWorthRetrying(std::exception_ptr failure)
{
    // An exception_ptr can only be sorted by type by throwing it again. An unsupported operation,
    // an unreadable record and a local storage failure are refused; whatever else arrives counts
    // as worth another try.
    try {
        std::rethrow_exception(failure);
    } catch (const UnsupportedOperation &) {
        return false;
    } catch (const JsonReadError &) {
        return false;
    } catch (...) {
        return !isLocalStorageFailure(failure);
    }
}

// Asks the live queue, not the snapshot of the pass, so it notices operations removed during a
// wait.
bool isStillQueued(const SyncQueue &queue, const QString &id)
{
    for (const SyncOperation &operation : queue.operations()) {
        if (operation.id == id)
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<> SyncQueueRunner::run(SyncService &engine)
{
    co_await _processSyncQueue(engine);
}

QCoro::Task<> SyncQueueRunner::_processSyncQueue(SyncService &engine)
{
    // Comes before the queue is read and before writes are held, so an exception from here leaves
    // the queue as it was.
    SyncCenterGuard::ensureLocalDataBelongsToRun();
    // A copy: indexes stay valid while the queue shrinks under the loop, and operations added
    // during the pass are left for a later run. Operations already in progress are not in it.
    const QList<SyncOperation> operations = engine.queue().getPendingOperations();
    if (operations.isEmpty()) {
        Console::print(QStringLiteral("📭 No pending operations in queue"));
        co_return;
    }
    Console::print(QStringLiteral("🔄 Processing ") + QString::number(operations.size())
        + QStringLiteral(" operations from queue..."));
    QPointer<SyncService> alive(&engine);
    // The marks and removals of this pass are stored a batch at a time, not one commit each.
    engine.queue().holdWrites();
    // Runs on every way out, exceptions included; otherwise the queue would go on holding writes
    // and the database would stay at the lowered commit level. When the engine is gone, the
    // queue's destructor has already stored them.
    const auto storeHeld = qScopeGuard([alive] {
        if (alive)
            alive->queue().storeHeldWrites();
    });
    bool allSucceeded = true;
    // The operations of a group that failed together go alone up to here.
    qsizetype aloneUntil = 0;
    for (qsizetype index = 0; index < operations.size(); ++index) {
        const SyncOperation &operation = operations[index];
        // A wipe may have dropped it while an earlier one was sent.
        if (!isStillQueued(engine.queue(), operation.id))
            continue;
        if (index >= aloneUntil) {
            const QList<QueuedPush> together = _pushesThatGoTogether(engine, operations, index);
            if (together.size() > 1) {
                const bool sent = co_await _pushTogether(engine, together);
                if (!alive)
                    co_return;
                if (sent) {
                    // The loop's own step adds the last one: a group of 3 sent from index 4 moves
                    // the index to 6, and the loop goes on at 7.
                    index += together.size() - 1;
                    continue;
                }
                // A group of 3 that failed at index 4 gives 7, so 4, 5 and 6 are sent alone,
                // without trying the same group again, and grouping resumes at 7.
                aloneUntil = index + together.size();
            }
        }
        std::exception_ptr failure;
        try {
            co_await _processOperation(engine, operation);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure)
            continue;
        allSucceeded = false;
        // By now the queue holds the operation as failed, so the next run takes it up along with
        // the rest. Another kind of failure only clears allSucceeded: the pass goes on and ends
        // without an exception.
        if (isTransientFailure(failure) || isLocalStorageFailure(failure)) {
            // The backend cannot be reached, or this machine cannot keep what comes back: the rest
            // wait for the next run.
            Console::print(QStringLiteral("❌ Queue processing failed: ") + errorText(failure));
            Console::print(QStringLiteral("Stack: "));
            std::rethrow_exception(failure);
        }
    }
    if (allSucceeded)
        Console::print(QStringLiteral("✅ Queue processing completed successfully"));
}

// Collects an unbroken stretch and stops at the first operation that does not fit, so nothing
// overtakes an earlier change. With keys A, A, B, A the first call returns two operations; the
// last A is not pulled forward past B.
QList<QueuedPush> SyncQueueRunner::_pushesThatGoTogether(
    SyncService &engine, const QList<SyncOperation> &operations, qsizetype index)
{
    const SyncOperation &first = operations[index];
    const QueuedRecordExecutors *executors = engine.tables().queuedRecordsOf(first.tableName);
    if (!executors || !executors->pushTogether || !executors->togetherKey)
        return {};
    QList<QueuedPush> together;
    QString key;
    for (qsizetype next = index; next < operations.size(); ++next) {
        const SyncOperation &operation = operations[next];
        if (operation.tableName != first.tableName || operation.type == SyncOperationType::Delete
            || (executors->pushesCreationsOnly && operation.type != SyncOperationType::Create)
            || !isStillQueued(engine.queue(), operation.id))
            break;
        std::optional<QJsonObject> record;
        try {
            record = QueuedRecord::newestRecord(engine.queue(), operation.tableName, operation.recordId);
        } catch (...) {
            // Its own push reports the unreadable record.
            break;
        }
        // An empty key means the operation cannot share a request. The first operation has no
        // earlier key to match, so it sets the one the others must equal.
        const QString operationKey = executors->togetherKey(record);
        if (operationKey.isEmpty() || (next > index && operationKey != key))
            break;
        key = operationKey;
        together.append({ operation, std::move(record) });
    }
    return together;
}

QCoro::Task<bool> SyncQueueRunner::_pushTogether(SyncService &engine, QList<QueuedPush> pushes)
{
    QPointer<SyncService> alive(&engine);
    const QueuedRecordExecutors *executors
        = engine.tables().queuedRecordsOf(pushes.first().operation.tableName);
    // Kept from before the marks, so that a failed group request gives back the old status and
    // retry count and uses up none of the attempts each operation has when sent alone.
    const QList<QueuedPush> before = pushes;
    const QDateTime now = Clock::instance().now();
    for (QueuedPush &push : pushes) {
        push.operation = push.operation.copyWith(SyncOperationStatus::InProgress, { .lastAttemptedAt = now });
        engine.queue().updateOperation(push.operation);
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<> sending = executors->pushTogether(engine, pushes);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (failure) {
        // An update for an id no longer queued does nothing, so this cannot bring back operations
        // wiped during the request.
        for (const QueuedPush &push : before)
            engine.queue().updateOperation(push.operation);
        co_return false;
    }
    for (const QueuedPush &push : std::as_const(pushes)) {
        const SyncOperation &operation = push.operation;
        Console::print(QStringLiteral("📤 Pushing ") + nameOf(operation.type)
            + QStringLiteral(" operation for ") + operation.tableName + QLatin1Char('.')
            + operation.recordId);
        Console::print(QStringLiteral("✅ Successfully pushed record ") + operation.recordId
            + QStringLiteral(" to ") + operation.tableName);
        // The queue does not write the completed state to its table; the removal below is what
        // gets stored. Until then the row still reads as due, and a crash means the operation is
        // sent again.
        engine.queue().updateOperation(
            operation.copyWith(SyncOperationStatus::Completed, { .completedAt = Clock::instance().now() }));
        engine.queue().removeOperation(operation.id);
    }
    co_return true;
}

// Each turn marks a copy as in progress and sends it, while `current` carries the retry count and
// last error from one turn to the next. Returning normally means the operation was sent, or was
// dropped or lost its engine during a wait.
QCoro::Task<> SyncQueueRunner::_processOperation(SyncService &engine, SyncOperation operation)
{
    QPointer<SyncService> alive(&engine);
    SyncOperation current = std::move(operation);
    while (true) {
        const SyncOperation attempt = current.copyWith(
            SyncOperationStatus::InProgress, { .lastAttemptedAt = Clock::instance().now() });
        engine.queue().updateOperation(attempt);

        std::exception_ptr failure;
        try {
            if (attempt.type == SyncOperationType::Delete)
                co_await _deleteRecord(engine, attempt);
            else
                co_await _pushRecord(engine, attempt);
        } catch (...) {
            // Only kept here, because C++ allows no co_await inside a catch block and the retry
            // below has to wait.
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure) {
            engine.queue().updateOperation(
                attempt.copyWith(SyncOperationStatus::Completed, { .completedAt = Clock::instance().now() }));
            engine.queue().removeOperation(attempt.id);
            co_return;
        }

        // The count continues from earlier runs: an operation that arrives with 3 goes to 4 on its
        // next failure and is given up for this pass without a wait.
        const int retryCount = current.retryCount + 1;
        current = current.copyWith(
            SyncOperationStatus::Failed, { .errorMessage = errorText(failure), .retryCount = retryCount });
        engine.queue().updateOperation(current);
        if (!isWorthRetrying(failure))
            std::rethrow_exception(failure);
        if (retryCount >= maxAttempts) {
            Console::print(QStringLiteral("❌ Max retries exceeded for operation ") + current.id);
            std::rethrow_exception(failure);
        }
        Console::print(QStringLiteral("🔁 Scheduling retry for operation ") + current.id
            + QStringLiteral(" (attempt ") + QString::number(retryCount) + QLatin1Char(')'));
        // The count is already raised: 1 waits 2000 ms and 2 waits 4000 ms, while 3 has left
        // through the check above.
        co_await Async::delay(qint64(std::pow(2, retryCount)) * 1000);
        // The engine is tested first, since the queue belongs to it. An operation wiped during the
        // wait must not be sent, and ending without an error lets the pass go on.
        if (!alive || !isStillQueued(engine.queue(), current.id))
            co_return;
    }
}

QCoro::Task<> SyncQueueRunner::_pushRecord(SyncService &engine, SyncOperation operation)
{
    // Copied because the operation is moved into the executor below, while the messages after it
    // still need both values.
    const QString name = operation.tableName;
    const QString id = operation.recordId;
    Console::print(QStringLiteral("📤 Pushing ") + nameOf(operation.type) + QStringLiteral(" operation for ")
        + name + QLatin1Char('.') + id);
    try {
        // Looked up again at each attempt, not once for all the retries.
        const std::optional<QJsonObject> record = QueuedRecord::newestRecord(engine.queue(), name, id);
        const QueuedRecordExecutors *executors = engine.tables().queuedRecordsOf(name);
        const bool isCreation = operation.type == SyncOperationType::Create;
        // An update to a table that pushes creations only ends here too. The exception type is one
        // isWorthRetrying refuses, so the operation fails after a single attempt.
        if (!executors || !executors->push || (executors->pushesCreationsOnly && !isCreation)) {
            const QString text = QStringLiteral("Unsupported table type: ") + name;
            Console::print(text);
            throw UnsupportedOperation(text);
        }
        QCoro::Task<> push = executors->push(engine, std::move(operation), record);
        co_await std::move(push);
        Console::print(QStringLiteral("✅ Successfully pushed record ") + id + QStringLiteral(" to ") + name);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error pushing record ") + id + QStringLiteral(" to ") + name
            + QStringLiteral(": ") + errorText(std::current_exception()));
        // Rethrown unchanged, because _processOperation and the pass decide by the exception's
        // type whether to retry, go on or stop.
        throw;
    }
}

// Needs only the record's id, so unlike a push it reads no record from the queue first. A table
// without a remove executor fails as unsupported, after one attempt.
QCoro::Task<> SyncQueueRunner::_deleteRecord(SyncService &engine, SyncOperation operation)
{
    const QString name = operation.tableName;
    const QString id = operation.recordId;
    Console::print(QStringLiteral("🗑️ Deleting record ") + id + QStringLiteral(" from ") + name);
    try {
        const QueuedRecordExecutors *executors = engine.tables().queuedRecordsOf(name);
        if (!executors || !executors->remove) {
            const QString text = QStringLiteral("Unsupported table type for delete: ") + name;
            Console::print(text);
            throw UnsupportedOperation(text);
        }
        QCoro::Task<> remove = executors->remove(engine, id);
        co_await std::move(remove);
        Console::print(
            QStringLiteral("✅ Successfully deleted record ") + id + QStringLiteral(" from ") + name);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error deleting record ") + id + QStringLiteral(" from ") + name
            + QStringLiteral(": ") + errorText(std::current_exception()));
        throw;
    }
}
