#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/record_changes.h"
#include "platform/console.h"

enum class SyncOperationType;

namespace RecordChanges {

// The change handed to the sync engine when the backend did not take it (see queueAll()).
struct QueuedChange
{
    QueuedChange(SyncOperationType type, QString entity, QString id, std::optional<QJsonObject> record,
        QString tag, QString phrase = operationPhrase())
        : type(type)
        , entity(std::move(entity))
        , tag(std::move(tag))
        , phrase(std::move(phrase))
    {
        records.append({ std::move(id), std::move(record) });
    }

    QueuedChange(SyncOperationType type, QString entity,
        QList<QPair<QString, std::optional<QJsonObject>>> records, QString tag)
        : type(type)
        , entity(std::move(entity))
        , records(std::move(records))
        , tag(std::move(tag))
        , phrase(operationPhrase())
    {
    }

    SyncOperationType type;
    QString entity;
    // Each record's id with its map (none for a delete); the records of one change go together.
    QList<QPair<QString, std::optional<QJsonObject>>> records;
    QString tag;
    QString phrase;
};

template<typename T> struct StoredStepOf
{
    using Type = std::function<void(const T &)>;
};

template<> struct StoredStepOf<void>
{
    using Type = std::function<void()>;
};

// What follows once the backend took the change; it receives the backend's answer.
template<typename T> using StoredStep = typename StoredStepOf<T>::Type;

// The backend's answer, or none (false for a write without one) when the change was queued.
template<typename T> using WriteResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

// One offline-first write of a repository.
template<typename T> struct Write
{
    // Keeps the change on this machine (unsynced) and gives back how to undo it.
    std::function<UndoLocal()> local;
    // Sends the change to the backend; its answer is the write's result.
    std::function<QCoro::Task<T>()> remote;
    // Optional: what follows once the backend took the change (the local row marked synced).
    StoredStep<T> stored = {};
    QueuedChange queued;
    // Printed before the failure's text when the backend could not be reached.
    QString failureLine = {};
    // Optional: a failure that is not the backend's last word although it is not a transient one
    // (the record waits for a change queued before it); it is queued without a line.
    std::function<bool(std::exception_ptr)> waitsForQueue = {};
    // Optional, for a remote step that answers whether the backend had the record: printed when it
    // had not (its creation is still queued); the change then waits in the queue, with no undo.
    QString notOnBackendLine = {};
    // Optional: after a failure on the way, whose outcome may be unknown (the backend may have taken
    // the change and its answer been lost), finds out whether it did. An answer found stands for the
    // backend's and nothing is queued.
    std::function<QCoro::Task<WriteResult<T>>(std::exception_ptr)> lookUpAfterFailure = {};
};

// Whether the backend's answer says it had no such record (see Write::notOnBackendLine).
template<typename T> bool isNotOnBackend(const T &answer, const QString &notOnBackendLine)
{
    if constexpr (std::is_same_v<T, bool>)
        return !answer && !notOnBackendLine.isEmpty();
    else
        return false;
}

// Runs the local step and stores the change for the sync with it, in one transaction, before any
// request leaves; then, when `sendsNow`, the remote step. The backend's answer settles the change:
// taken, the stored step runs and the queued operations go, together; refused, the local copy goes
// back and the refusal reaches the caller. A send with no last word (a failure on the way, the record
// not on the backend yet) leaves the change to the sync, and a kill at any moment leaves it to the
// next start. A change that could not be stored on this disk was not saved: its local copy goes back
// and the failure reaches the caller. Callers build the Write as a named variable and move it in:
// GCC 12 destroys a braced temporary inside a co_await expression twice.
template<typename T> QCoro::Task<WriteResult<T>> writeThrough(bool sendsNow, Write<T> write)
{
    const QueuedChange &queued = write.queued;
    UndoLocal undo;
    QStringList operationIds;
    // Why this disk could not keep the change for the sync, when it could not.
    std::exception_ptr notKept;
    try {
        inOneCommit([&] {
            undo = write.local();
            operationIds = sendsNow
                ? keepUnderWay(queued.type, queued.entity, queued.records)
                : queueAll(queued.type, queued.entity, queued.records, queued.tag, queued.phrase);
            requireQueueSaved(operationIds);
        });
    } catch (...) {
        takeBack(operationIds, undo);
        if (!sendsNow || !isRefusedByThisDisk(std::current_exception()))
            throw;
        // The change goes to the backend as it is, and counts as saved only once the backend holds it.
        notKept = std::current_exception();
        operationIds.clear();
        undo = write.local();
    }
    if (!sendsNow)
        co_return WriteResult<T> {};
    // No last word from the backend: the change waits for the sync, or was not saved at all when
    // this disk could not keep it.
    const auto leave = [&] {
        if (notKept) {
            takeBack({}, undo);
            std::rethrow_exception(notKept);
        }
        leaveToSync(operationIds, queued.type, queued.entity, queued.records, queued.tag, queued.phrase);
    };

    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> answer;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await write.remote();
            answer = true;
        } else {
            answer = co_await write.remote();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && !isNotOnBackend(*answer, write.notOnBackendLine)) {
        try {
            inOneCommit([&] {
                if constexpr (std::is_void_v<T>) {
                    if (write.stored)
                        write.stored();
                } else if (write.stored) {
                    write.stored(*answer);
                }
                settle(operationIds);
            });
        } catch (...) {
            // The backend has the change and this machine could not note it: the sync sends it
            // again, which the backend takes as the same change.
            leave();
            throw;
        }
        if constexpr (std::is_void_v<T>)
            co_return true;
        else
            co_return std::move(answer);
    }
    if (!failure) {
        Console::print(write.notOnBackendLine);
    } else if (!write.waitsForQueue || !write.waitsForQueue(failure)) {
        if (!isTransientFailure(failure)) {
            takeBack(operationIds, undo);
            std::rethrow_exception(failure);
        }
        Console::print(write.failureLine + errorText(failure));
        if (write.lookUpAfterFailure) {
            // Asked for outside the co_await: GCC 12 destroys a temporary made inside one twice.
            QCoro::Task<WriteResult<T>> lookUp = write.lookUpAfterFailure(failure);
            WriteResult<T> found = co_await std::move(lookUp);
            if (found) {
                settle(operationIds);
                co_return found;
            }
        }
    }
    leave();
    co_return WriteResult<T> {};
}

template<typename T> QCoro::Task<WriteResult<T>> writeThrough(NetworkMonitor &network, Write<T> write)
{
    return writeThrough(network.isOnline(), std::move(write));
}

} // namespace RecordChanges
