#pragma once

#include <QList>
#include <QString>

#include "core/sync/sync_operation.h"

// The synchronisation engine's queued changes, earliest first. The queue is kept in the preferences
// store and written after every change, so a change queued before the program closed is still
// there on the next start.
class SyncQueue final
{
public:
    // Loads what the last run left queued.
    SyncQueue();

    const QList<SyncOperation> &operations() const { return m_operations; }

    // Appends the operation and keeps the queue in order of creation (equal times keep their order).
    void addOperation(SyncOperation operation);
    // The same for a batch, written to the store once.
    void addOperations(QList<SyncOperation> operations);
    // The pending and failed operations, in queue order.
    QList<SyncOperation> getPendingOperations() const;
    // Replaces, in place, the first operation with the same id; nothing happens when there is none.
    void updateOperation(SyncOperation operation);
    // Removes every operation with this id.
    void removeOperation(const QString &id);
    int pendingCount() const;
    // Drops every operation (the local data they describe was wiped).
    void clear();

private:
    void load();
    void save() const;

    QList<SyncOperation> m_operations;
};
