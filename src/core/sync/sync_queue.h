#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/sync/sync_operation.h"

class Database;

// The synchronisation engine's queued changes, earliest first. Each operation is one row of the
// local database's "sync_queue" table, written when it changes, so a change queued before the
// program closed (or was killed) is still there on the next start; a repository that changes a
// local row and queues it in one transaction commits both or neither. The list is also held in
// memory, where every read is served. An attempt under way (in progress, or completed and about
// to be removed) is not written: after a restart the operation is due again as it was.
//
// A queue left in the preferences store by an earlier version is moved into the table on the
// first start that finds it.
class SyncQueue final
{
public:
    // Loads what the last run left queued (and takes over a queue left in the preferences).
    explicit SyncQueue(Database &database);
    // Stores any held writes.
    ~SyncQueue();
    SyncQueue(const SyncQueue &) = delete;
    SyncQueue &operator=(const SyncQueue &) = delete;

    const QList<SyncOperation> &operations() const { return m_operations; }

    // Appends the operation and keeps the queue in order of creation (equal times keep their order).
    void addOperation(SyncOperation operation);
    // The same for a batch, written in one transaction.
    void addOperations(QList<SyncOperation> operations);
    // The pending and failed operations, in queue order.
    QList<SyncOperation> getPendingOperations() const;
    // Replaces, in place, the first operation with the same id; nothing happens when there is none.
    void updateOperation(SyncOperation operation);
    // The same for several, written in one transaction.
    void updateOperations(const QList<SyncOperation> &operations);
    // Removes every operation with this id.
    void removeOperation(const QString &id);
    // The same for several ids, written in one transaction.
    void removeOperations(const QStringList &ids);
    int pendingCount() const;
    // Drops every operation (the local data they describe was wiped).
    void clear();
    // Why the queue as it stands could not be stored (the database refused the write): a restart
    // would not find these operations. None once a later write stored the whole queue.
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }

    // From holdWrites() to storeHeldWrites(), the updates and removals (not the additions, which a
    // user was told are saved) are kept back and stored together, a batch at a time, and the
    // database's other commits are not synced one by one (CommitSync): a run through many
    // operations syncs a few times, not once for each. A held write lost to a crash or a power cut
    // only makes an operation that was sent due again.
    void holdWrites();
    void storeHeldWrites();

private:
    void load();
    void takeOverPreferences();
    void insertInOrder(SyncOperation operation);
    // Runs `write` in one transaction; after a failed write the whole queue is written instead.
    void store(const std::function<void()> &write);
    void storeRow(const SyncOperation &operation);
    void updateRow(const SyncOperation &operation);
    void deleteRow(const QString &id);
    void rewriteAll();
    void hold(const QString &id, std::optional<SyncOperation> operation);
    void storeHeld();
    void setCommitSync(void (*level)(Database &));
    void setFailure(std::optional<QString> failure);

    Database &m_database;
    QList<SyncOperation> m_operations;
    std::optional<QString> m_saveFailure;
    // The table may miss what memory holds (a write failed): the next write stores everything.
    bool m_needsRewrite = false;
    // False when the table could not be read: it is never rewritten then, or its rows would go.
    bool m_isLoaded = false;
    bool m_isHolding = false;
    // Held writes by operation id: the operation to store, or none to remove it.
    QHash<QString, std::optional<SyncOperation>> m_held;
    QElapsedTimer m_heldSince;
};
