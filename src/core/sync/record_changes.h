#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

enum class SyncOperationType;

// The steps every offline-first repository takes when a change of one of its records could not
// reach the backend.
namespace RecordChanges {

// Puts back what a write's local step replaced.
using UndoLocal = std::function<void()>;

// After a backend write failed: a refusal (not isTransientFailure) runs `undoLocal` and is thrown
// on to the caller; a failure on the way is printed as `line` followed by its text, and returns,
// for the caller to queue the change.
void settleFailure(std::exception_ptr failure, const std::function<void()> &undoLocal, const QString &line);

// Runs `work` (a local change and the queueing of it) in one transaction of the local database
// registered in the service locator, so that the change and its queued operation reach the disk
// together or not at all. Without a database, or when no transaction can be begun, it simply runs.
void inOneCommit(const std::function<void()> &work);

// " operation for ", the usual words between the type and the entity in the queued lines. (A
// function, not a literal: GCC 12 cannot put a QStringLiteral into a coroutine's aggregate.)
QString operationPhrase();

// Hands the change to the sync engine registered in the service locator (none registered: nothing
// is queued or printed) with SyncOperation::recordData(id, record), and prints
// "🔄 [<tag>] Queued SyncOperationType.create operation for <entity> (<id>)".
void queue(SyncOperationType type, const QString &entity, const QString &id,
    const std::optional<QJsonObject> &record, const QString &tag);

// The same for the changes of one batch, handed to the sync engine together; `records` pairs
// each record id with its map (none for a delete). `phrase` stands between the type and the entity
// in the printed lines. Gives the ids of the queued operations.
QStringList queueAll(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records, const QString &tag,
    const QString &phrase = operationPhrase());

// The operations of a change whose own send is about to leave, stored before it leaves
// (SyncService::addOperationsUnderWay): a kill before the backend answers leaves the change to the
// next start's sync, and no run sends it meanwhile. Nothing is printed; gives their ids.
QStringList keepUnderWay(SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records);

// The backend answered the send: its operations kept under way go.
void settle(const QStringList &operationIds);

// The send got no last word from the backend: its operations kept under way wait for the sync,
// printed as queueAll prints them.
void leaveToSync(const QStringList &operationIds, SyncOperationType type, const QString &entity,
    const QList<QPair<QString, std::optional<QJsonObject>>> &records, const QString &tag,
    const QString &phrase = operationPhrase());

// A change the backend did not take is saved only once its queued operations are on this disk.
// When the sync engine could not store its queue (the machine refused the write), the operations
// `operationIds` are taken back, so that nothing sends later a change the user was told failed,
// and the failure is thrown (a DatabaseException whose text says the change was not saved).
void requireQueueSaved(const QStringList &operationIds);

// Whether `failure` is this machine's database refusing a write (a DatabaseException).
bool isRefusedByThisDisk(std::exception_ptr failure);

// After a change failed on this machine: takes back its queued operations (those still queued) and
// puts back what its local step replaced (`undoLocal`, when set). Never fails: a disk that refuses
// the undo as well keeps the failure that is already on its way to the user.
void takeBack(const QStringList &operationIds, const UndoLocal &undoLocal);

} // namespace RecordChanges
