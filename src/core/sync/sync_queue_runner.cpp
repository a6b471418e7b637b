#include "core/sync/sync_queue_runner.h"

#include <QPointer>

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
    SyncCenterGuard::ensureLocalDataBelongsToRun();
    const QList<SyncOperation> operations = engine.queue().getPendingOperations();
    if (operations.isEmpty()) {
        Console::print(QStringLiteral("📭 No pending operations in queue"));
        co_return;
    }
    Console::print(QStringLiteral("🔄 Processing ") + QString::number(operations.size())
                   + QStringLiteral(" operations from queue..."));
    QPointer<SyncService> alive(&engine);
    bool allSucceeded = true;
    for (const SyncOperation &operation : operations) {
        // A wipe may have dropped it while an earlier one was sent.
        if (!isStillQueued(engine.queue(), operation.id))
            continue;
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

QCoro::Task<> SyncQueueRunner::_processOperation(SyncService &engine, SyncOperation operation)
{
    QPointer<SyncService> alive(&engine);
    SyncOperation current = std::move(operation);
    while (true) {
        const SyncOperation attempt =
            current.copyWith(SyncOperationStatus::InProgress, {.lastAttemptedAt = Clock::instance().now()});
        engine.queue().updateOperation(attempt);

        std::exception_ptr failure;
        try {
            if (attempt.type == SyncOperationType::Delete)
                co_await _deleteRecord(engine, attempt);
            else
                co_await _pushRecord(engine, attempt);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!alive)
            co_return;
        if (!failure) {
            engine.queue().updateOperation(
                attempt.copyWith(SyncOperationStatus::Completed, {.completedAt = Clock::instance().now()}));
            engine.queue().removeOperation(attempt.id);
            co_return;
        }

        const int retryCount = current.retryCount + 1;
        current = current.copyWith(SyncOperationStatus::Failed,
                                   {.errorMessage = errorText(failure), .retryCount = retryCount});
        engine.queue().updateOperation(current);
        if (!isWorthRetrying(failure))
            std::rethrow_exception(failure);
        if (retryCount >= maxAttempts) {
            Console::print(QStringLiteral("❌ Max retries exceeded for operation ") + current.id);
            std::rethrow_exception(failure);
        }
        Console::print(QStringLiteral("🔁 Scheduling retry for operation ") + current.id + QStringLiteral(" (attempt ")
                       + QString::number(retryCount) + QLatin1Char(')'));
        co_await Async::delay(qint64(std::pow(2, retryCount)) * 1000);
        if (!alive || !isStillQueued(engine.queue(), current.id))
            co_return;
    }
}

QCoro::Task<> SyncQueueRunner::_pushRecord(SyncService &engine, SyncOperation operation)
{
    const QString name = operation.tableName;
    const QString id = operation.recordId;
    Console::print(QStringLiteral("📤 Pushing ") + nameOf(operation.type) + QStringLiteral(" operation for ") + name
                   + QLatin1Char('.') + id);
    try {
        const std::optional<QJsonObject> record = QueuedRecord::newestRecord(engine.queue(), name, id);
        const QueuedRecordExecutors *executors = engine.tables().queuedRecordsOf(name);
        const bool isCreation = operation.type == SyncOperationType::Create;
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
        throw;
    }
}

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
        Console::print(QStringLiteral("✅ Successfully deleted record ") + id + QStringLiteral(" from ") + name);
    } catch (...) {
        Console::print(QStringLiteral("❌ Error deleting record ") + id + QStringLiteral(" from ") + name
                       + QStringLiteral(": ") + errorText(std::current_exception()));
        throw;
    }
}
