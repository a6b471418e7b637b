/*
 * Carries a local change into the sync engine's queue, or undoes it when it cannot stand. There
 * are two routes: queueAll hands operations over ready to be sent, while keepUnderWay stores them
 * before a send, after which settle withdraws them or leaveToSync releases them. The ids returned
 * by either route tie the later calls, requireQueueSaved and takeBack included, to the same
 * change. The engine and the database are looked up in the service locator at the time of the
 * call, and a missing one is tolerated.
 */
#include "core/sync/record_changes.h"

#include "core/database/app_database.h"
#include "core/database/commit_sync.h"
#include "core/database/database_exception.h"
#include "core/error/app_exceptions.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "platform/console.h"
#include "platform/service_locator.h"

void RecordChanges::settleFailure(
    std::exception_ptr failure, const std::function<void()> &undoLocal, const QString &line)
{
    if (!isTransientFailure(failure)) {
        // The undo runs before the rethrow, so the local copy is already back when the caller sees
        // the refusal. If the undo itself throws, its error leaves here instead.
        undoLocal();
        std::rethrow_exception(failure);
    }
    Console::print(line + errorText(failure));
}

void RecordChanges::inOneCommit(const std::function<void()> &work)
{
    const std::shared_ptr<AppDatabase> database = ServiceLocator::instance().find<AppDatabase>();
    // Tells a transaction that could not begin from a failure that came after the work was
    // entered.
    bool ran = false;
    try {
        if (database)
            CommitSync::durably(*database, [&] {
                ran = true;
                work();
            });
    } catch (...) {
        // An error after the work started, one at the commit included, goes on to the caller. An
        // earlier one is dropped, and the work then runs below without a transaction.
        if (ran)
            throw;
    }
    // Covers both a missing database and a transaction that never began; the flag keeps work that
    // was already entered from running a second time.
    if (!ran)
        work();
}

QString RecordChanges::operationPhrase()
{
    return QStringLiteral(" operation for ");
}

void RecordChanges::queue(SyncOperationType type, const QString &entity, const QString &id,
    const std::optional<QJsonObject> &record, const QString &tag)
{
    queueAll(type, entity, { { id, record } }, tag);
}

namespace {

// Every operation gets a fresh id here, so a second call with the same records would give
// different ids. Callers therefore read the ids from the list they hand over.
QList<SyncOperation> operationsOf(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records)
{
    QList<SyncOperation> operations;
    operations.reserve(records.size());
    for (const auto &[id, record] : records)
        operations.append(SyncOperation::pending(type, entity, id, SyncOperation::recordData(id, record)));
    return operations;
}

QStringList idsOf(const QList<SyncOperation> &operations)
{
    QStringList ids;
    ids.reserve(operations.size());
    for (const SyncOperation &operation : operations)
        ids.append(operation.id);
    return ids;
}

void printQueued(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records, const QString &tag,
    const QString &phrase)
{
    for (const auto &[id, record] : records)
        Console::print(QStringLiteral("🔄 [") + tag + QStringLiteral("] Queued ") + textOf(type) + phrase
            + entity + QStringLiteral(" (") + id + QLatin1Char(')'));
}

} // namespace

QStringList RecordChanges::queueAll(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records, const QString &tag,
    const QString &phrase)
{
    ServiceLocator &locator = ServiceLocator::instance();
    // The empty list returned here is also understood later: settle, leaveToSync and
    // requireQueueSaved all return at once when given no ids.
    if (!locator.isRegistered<SyncService>() || records.isEmpty())
        return {};
    QList<SyncOperation> operations = operationsOf(type, entity, records);
    // The ids are copied out before the list is moved into the engine, because its contents cannot
    // be relied on after the move.
    const QStringList operationIds = idsOf(operations);
    locator.get<SyncService>()->addSyncOperations(std::move(operations));
    printQueued(type, entity, records, tag, phrase);
    return operationIds;
}

QStringList RecordChanges::keepUnderWay(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records)
{
    ServiceLocator &locator = ServiceLocator::instance();
    if (!locator.isRegistered<SyncService>() || records.isEmpty())
        return {};
    QList<SyncOperation> operations = operationsOf(type, entity, records);
    const QStringList operationIds = idsOf(operations);
    locator.get<SyncService>()->addOperationsUnderWay(std::move(operations));
    return operationIds;
}

void RecordChanges::settle(const QStringList &operationIds)
{
    if (operationIds.isEmpty())
        return;
    if (const std::shared_ptr<SyncService> sync = ServiceLocator::instance().find<SyncService>())
        sync->withdrawOperations(operationIds);
}

void RecordChanges::leaveToSync(const QStringList &operationIds, SyncOperationType type,
    const QString &entity, const QList<QPair<QString, std::optional<QJsonObject>>> &records,
    const QString &tag, const QString &phrase)
{
    const std::shared_ptr<SyncService> sync = ServiceLocator::instance().find<SyncService>();
    if (!sync || operationIds.isEmpty())
        return;
    // Released before the lines are printed, so a release that throws leaves no line claiming the
    // change was queued.
    sync->releaseOperations(operationIds);
    printQueued(type, entity, records, tag, phrase);
}

void RecordChanges::requireQueueSaved(const QStringList &operationIds)
{
    const std::shared_ptr<SyncService> sync = ServiceLocator::instance().find<SyncService>();
    if (!sync || operationIds.isEmpty())
        return;
    // Reads the queue's save state as it stands at this moment, so the check belongs after the
    // queueing it is meant to confirm.
    const std::optional<QString> failure = sync->queue().saveFailure();
    if (!failure)
        return;
    sync->withdrawOperations(operationIds);
    throw DatabaseException(QStringLiteral("لم يُحفظ التغيير على هذا الجهاز: ") + *failure);
}

bool RecordChanges::isRefusedByThisDisk(std::exception_ptr failure)
{
    // An exception_ptr cannot be inspected directly, so it is thrown again and sorted by type. It
    // must not be null, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseException &) {
        return true;
    } catch (...) {
        return false;
    }
}

void RecordChanges::takeBack(const QStringList &operationIds, const UndoLocal &undoLocal)
{
    // Withdrawal and undo share one try: if the first throws, the second does not run, and the
    // printed line is the only trace.
    try {
        if (const std::shared_ptr<SyncService> sync = ServiceLocator::instance().find<SyncService>())
            sync->withdrawOperations(operationIds);
        if (undoLocal)
            undoLocal();
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [RecordChanges] The local copy of a failed change could not be put back: ")
            + errorText(std::current_exception()));
    }
}
