#include "core/sync/sync_queue.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <numeric>

#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

const QString storageKey = QStringLiteral("sync_queue");

bool isPending(const SyncOperation &operation)
{
    return operation.status == SyncOperationStatus::Pending || operation.status == SyncOperationStatus::Failed;
}

// Whether a restart must see this state; an attempt under way is stored as it was before.
bool isWorthStoring(const SyncOperation &operation)
{
    return operation.status != SyncOperationStatus::InProgress && operation.status != SyncOperationStatus::Completed;
}

QByteArray storedForm(const SyncOperation &operation)
{
    return QJsonDocument(operation.toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

SyncQueue::SyncQueue()
{
    load();
}

void SyncQueue::addOperation(SyncOperation operation)
{
    insertInOrder(std::move(operation));
    save();
}

void SyncQueue::addOperations(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        return;
    // Each goes in with its stored form, which the one save below joins.
    for (SyncOperation &operation : operations)
        insertInOrder(std::move(operation));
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
    const bool stores = isWorthStoring(operation);
    if (stores)
        m_stored[it - m_operations.begin()] = storedForm(operation);
    *it = std::move(operation);
    if (stores)
        save();
}

void SyncQueue::removeOperation(const QString &id)
{
    bool removed = false;
    for (qsizetype i = m_operations.size() - 1; i >= 0; --i) {
        if (m_operations[i].id != id)
            continue;
        m_operations.removeAt(i);
        m_stored.removeAt(i);
        removed = true;
    }
    if (removed)
        save();
}

int SyncQueue::pendingCount() const
{
    return int(std::count_if(m_operations.cbegin(), m_operations.cend(), isPending));
}

void SyncQueue::clear()
{
    m_operations.clear();
    m_stored.clear();
    KeyValueStore::instance().remove(storageKey);
    checkSaved();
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
        insertInOrder(std::move(*operation));
    }
}

void SyncQueue::insertInOrder(SyncOperation operation)
{
    // After the last one created no later (the usual case: at the end), so equal times keep their order.
    qsizetype at = m_operations.size();
    while (at > 0 && operation.createdAt < m_operations[at - 1].createdAt)
        --at;
    m_stored.insert(at, storedForm(operation));
    m_operations.insert(at, std::move(operation));
}

void SyncQueue::save()
{
    QByteArray text;
    text.reserve(std::accumulate(m_stored.cbegin(), m_stored.cend(), qsizetype(2),
                                 [](qsizetype sum, const QByteArray &entry) { return sum + entry.size() + 1; }));
    text.append('[');
    for (qsizetype i = 0; i < m_stored.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(m_stored[i]);
    }
    text.append(']');
    KeyValueStore::instance().setString(storageKey, QString::fromUtf8(text));
    checkSaved();
}

void SyncQueue::checkSaved()
{
    const std::optional<QString> failure = KeyValueStore::instance().writeFailure();
    if (failure && !m_saveFailure)
        Console::print(QStringLiteral("❌ [SyncQueue] The queue of unsent changes could not be saved: ") + *failure);
    m_saveFailure = failure;
}
