#include "core/sync/sync_queue.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

#include "platform/key_value_store.h"

namespace {

const QString storageKey = QStringLiteral("sync_queue");

bool isPending(const SyncOperation &operation)
{
    return operation.status == SyncOperationStatus::Pending || operation.status == SyncOperationStatus::Failed;
}

void sortByCreation(QList<SyncOperation> &operations)
{
    std::stable_sort(operations.begin(), operations.end(),
                     [](const SyncOperation &a, const SyncOperation &b) { return a.createdAt < b.createdAt; });
}

} // namespace

SyncQueue::SyncQueue()
{
    load();
}

void SyncQueue::addOperation(SyncOperation operation)
{
    m_operations.append(std::move(operation));
    sortByCreation(m_operations);
    save();
}

void SyncQueue::addOperations(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        return;
    m_operations.append(std::move(operations));
    sortByCreation(m_operations);
    save();
}

QList<SyncOperation> SyncQueue::getPendingOperations() const
{
    QList<SyncOperation> pending;
    std::copy_if(m_operations.cbegin(), m_operations.cend(), std::back_inserter(pending), isPending);
    return pending;
}

void SyncQueue::updateOperation(SyncOperation operation)
{
    auto it = std::find_if(m_operations.begin(), m_operations.end(),
                           [&](const SyncOperation &queued) { return queued.id == operation.id; });
    if (it == m_operations.end())
        return;
    *it = std::move(operation);
    save();
}

void SyncQueue::removeOperation(const QString &id)
{
    if (m_operations.removeIf([&](const SyncOperation &queued) { return queued.id == id; }) > 0)
        save();
}

int SyncQueue::pendingCount() const
{
    return int(std::count_if(m_operations.cbegin(), m_operations.cend(), isPending));
}

void SyncQueue::clear()
{
    m_operations.clear();
    KeyValueStore::instance().remove(storageKey);
}

void SyncQueue::load()
{
    const std::optional<QString> text = KeyValueStore::instance().getString(storageKey);
    if (!text)
        return;
    const QJsonArray entries = QJsonDocument::fromJson(text->toUtf8()).array();
    for (const QJsonValue &entry : entries) {
        std::optional<SyncOperation> operation = SyncOperation::fromJson(entry.toObject());
        if (!operation)
            continue;
        // The program closed during this attempt; the change has not been confirmed, so it is due again.
        if (operation->status == SyncOperationStatus::InProgress)
            operation->status = SyncOperationStatus::Pending;
        m_operations.append(std::move(*operation));
    }
    sortByCreation(m_operations);
}

void SyncQueue::save() const
{
    QJsonArray entries;
    for (const SyncOperation &operation : m_operations)
        entries.append(operation.toJson());
    KeyValueStore::instance().setString(storageKey,
                                        QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}
