#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/sync/sync_operation.h"

// The synchronisation engine's queued changes, earliest first. The queue is kept in the preferences
// store and written after every change that a restart must see, so a change queued before the
// program closed is still there on the next start. An attempt under way (in progress, or completed
// and about to be removed) is not written: after a restart the operation is due again as it was.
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
    // Why the queue as it stands could not be stored (the preferences file refused the write):
    // a restart would not find these operations. None once a later save reached the file.
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }

private:
    void load();
    void insertInOrder(SyncOperation operation);
    void save();
    void checkSaved();

    QList<SyncOperation> m_operations;
    // Each operation as it is stored, beside it: a save joins them instead of writing every
    // operation out again, so a long queue does not make each change cost more.
    QList<QByteArray> m_stored;
    std::optional<QString> m_saveFailure;
};
