#include "core/sync/sync_queue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <utility>

#include "core/database/commit_sync.h"
#include "core/database/database.h"
#include "core/error/app_exceptions.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

// Where an earlier version kept the queue, as one JSON list.
const QString preferencesKey = QStringLiteral("sync_queue");

// Held writes are stored once this many wait, or once the oldest has waited this long.
constexpr qsizetype heldLimit = 100;
constexpr qint64 heldLimitMs = 1'000;

bool isPending(const SyncOperation &operation)
{
    return operation.status == SyncOperationStatus::Pending
        || operation.status == SyncOperationStatus::Failed;
}

// Whether a restart must see this state; an attempt under way is stored as it was before.
bool isWorthStoring(const SyncOperation &operation)
{
    return operation.status != SyncOperationStatus::InProgress
        && operation.status != SyncOperationStatus::Completed;
}

QString storedForm(const SyncOperation &operation)
{
    return QString::fromUtf8(QJsonDocument(operation.toJson()).toJson(QJsonDocument::Compact));
}

std::optional<SyncOperation> readStored(const QJsonObject &json)
{
    std::optional<SyncOperation> operation = SyncOperation::fromJson(json);
    // The program closed during this attempt; the change has not been confirmed, so it is due again.
    if (operation && operation->status == SyncOperationStatus::InProgress)
        operation->status = SyncOperationStatus::Pending;
    return operation;
}

} // namespace

SyncQueue::SyncQueue(Database &database)
    : m_database(database)
{
    load();
}

SyncQueue::~SyncQueue()
{
    storeHeldWrites();
}

void SyncQueue::addOperation(SyncOperation operation)
{
    addOperations({ std::move(operation) });
}

void SyncQueue::addOperations(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        return;
    for (const SyncOperation &operation : std::as_const(operations))
        insertInOrder(operation);
    store([&] {
        for (const SyncOperation &operation : std::as_const(operations))
            storeRow(operation);
    });
}

QList<SyncOperation> SyncQueue::getPendingOperations() const
{
    QList<SyncOperation> pending;
    std::copy_if(m_operations.cbegin(), m_operations.cend(), std::back_inserter(pending), isPending);
    return pending;
}

void SyncQueue::updateOperation(SyncOperation operation)
{
    updateOperations({ std::move(operation) });
}

void SyncQueue::updateOperations(const QList<SyncOperation> &operations)
{
    QList<SyncOperation> toStore;
    for (const SyncOperation &operation : operations) {
        auto it = std::find_if(m_operations.begin(), m_operations.end(),
            [&](const SyncOperation &queued) { return queued.id == operation.id; });
        if (it == m_operations.end())
            continue;
        *it = operation;
        if (isWorthStoring(operation))
            toStore.append(operation);
    }
    if (toStore.isEmpty())
        return;
    if (m_isHolding) {
        for (const SyncOperation &operation : std::as_const(toStore))
            hold(operation.id, operation);
        return;
    }
    store([&] {
        for (const SyncOperation &operation : std::as_const(toStore))
            updateRow(operation);
    });
}

void SyncQueue::removeOperation(const QString &id)
{
    removeOperations({ id });
}

void SyncQueue::removeOperations(const QStringList &ids)
{
    const QSet<QString> going(ids.cbegin(), ids.cend());
    QStringList removed;
    m_operations.removeIf([&](const SyncOperation &operation) {
        if (!going.contains(operation.id))
            return false;
        removed.append(operation.id);
        return true;
    });
    if (removed.isEmpty())
        return;
    if (m_isHolding) {
        for (const QString &id : std::as_const(removed))
            hold(id, std::nullopt);
        return;
    }
    store([&] {
        for (const QString &id : std::as_const(removed))
            deleteRow(id);
    });
}

int SyncQueue::pendingCount() const
{
    return int(std::count_if(m_operations.cbegin(), m_operations.cend(), isPending));
}

void SyncQueue::clear()
{
    m_operations.clear();
    m_held.clear();
    store([this] { m_database.execute(QStringLiteral("DELETE FROM sync_queue")); });
}

void SyncQueue::holdWrites()
{
    if (m_isHolding)
        return;
    m_isHolding = true;
    setCommitSync(CommitSync::lower);
}

void SyncQueue::storeHeldWrites()
{
    if (!m_isHolding)
        return;
    storeHeld();
    m_isHolding = false;
    setCommitSync(CommitSync::restore);
}

void SyncQueue::hold(const QString &id, std::optional<SyncOperation> operation)
{
    if (m_held.isEmpty())
        m_heldSince.start();
    m_held.insert(id, std::move(operation));
    if (m_held.size() >= heldLimit || m_heldSince.elapsed() >= heldLimitMs)
        storeHeld();
}

void SyncQueue::storeHeld()
{
    if (m_held.isEmpty())
        return;
    const QHash<QString, std::optional<SyncOperation>> held = std::exchange(m_held, {});
    store([&] {
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            if (it.value())
                updateRow(*it.value());
            else
                deleteRow(it.key());
        }
    });
}

void SyncQueue::setCommitSync(void (*level)(Database &))
{
    try {
        level(m_database);
    } catch (...) {
        // The database cannot be reached: the writes that follow say so themselves.
    }
}

void SyncQueue::load()
{
    try {
        // Its rowid keeps the order of arrival, which orders operations created at the same time.
        m_database.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS sync_queue (id TEXT NOT NULL PRIMARY KEY, operation TEXT NOT NULL)"));
        takeOverPreferences();
        const QList<ResultRow> rows
            = m_database.query(QStringLiteral("SELECT operation FROM sync_queue ORDER BY rowid"));
        for (const ResultRow &row : rows) {
            if (std::optional<SyncOperation> operation
                = readStored(QJsonDocument::fromJson(row.at(0).toText().toUtf8()).object()))
                insertInOrder(std::move(*operation));
        }
        m_isLoaded = true;
    } catch (...) {
        const QString text = errorText(std::current_exception());
        Console::print(
            QStringLiteral("❌ [SyncQueue] The queue of unsent changes could not be read: ") + text);
        m_saveFailure = text;
    }
}

void SyncQueue::takeOverPreferences()
{
    KeyValueStore &preferences = KeyValueStore::instance();
    const std::optional<QString> text = preferences.getString(preferencesKey);
    if (!text)
        return;
    QList<SyncOperation> found;
    const QJsonArray entries = QJsonDocument::fromJson(text->toUtf8()).array();
    for (const QJsonValue &entry : entries) {
        if (std::optional<SyncOperation> operation = readStored(entry.toObject()))
            found.append(std::move(*operation));
    }
    // Stored first, then let go of: a start cut short between the two finds them again, and the
    // ids already in the table are not taken twice.
    m_database.transaction([&] {
        for (const SyncOperation &operation : std::as_const(found))
            m_database.execute(
                QStringLiteral("INSERT OR IGNORE INTO sync_queue (id, operation) VALUES (?, ?)"),
                { operation.id, storedForm(operation) });
    });
    preferences.remove(preferencesKey);
    Console::print(
        QStringLiteral("🔄 [SyncQueue] Moved %1 queued operation(s) from the preferences into the database")
            .arg(found.size()));
}

void SyncQueue::insertInOrder(SyncOperation operation)
{
    // After the last one created no later (the usual case: at the end), so equal times keep their order.
    qsizetype at = m_operations.size();
    while (at > 0 && operation.createdAt < m_operations[at - 1].createdAt)
        --at;
    m_operations.insert(at, std::move(operation));
}

void SyncQueue::store(const std::function<void()> &write)
{
    try {
        // Additions are what only this machine holds: they reach the disk at once, whatever the
        // level of syncing a run lowered it to.
        CommitSync::durably(m_database, [&] {
            if (m_needsRewrite)
                rewriteAll();
            else
                write();
        });
        m_needsRewrite = false;
        setFailure(std::nullopt);
    } catch (...) {
        m_needsRewrite = m_isLoaded;
        setFailure(errorText(std::current_exception()));
    }
}

void SyncQueue::storeRow(const SyncOperation &operation)
{
    // An id queued twice (ids are random; only a producer's fault repeats one) keeps one row.
    m_database.execute(QStringLiteral("INSERT OR REPLACE INTO sync_queue (id, operation) VALUES (?, ?)"),
        { operation.id, storedForm(operation) });
}

// In place: the row keeps its place in the order of arrival.
void SyncQueue::updateRow(const SyncOperation &operation)
{
    m_database.execute(QStringLiteral("UPDATE sync_queue SET operation = ? WHERE id = ?"),
        { storedForm(operation), operation.id });
}

void SyncQueue::deleteRow(const QString &id)
{
    m_database.execute(QStringLiteral("DELETE FROM sync_queue WHERE id = ?"), { id });
}

void SyncQueue::rewriteAll()
{
    m_database.execute(QStringLiteral("DELETE FROM sync_queue"));
    for (const SyncOperation &operation : std::as_const(m_operations)) {
        if (isWorthStoring(operation))
            storeRow(operation);
        else if (operation.status == SyncOperationStatus::InProgress)
            storeRow(operation.copyWith(SyncOperationStatus::Pending));
    }
    m_held.clear();
}

void SyncQueue::setFailure(std::optional<QString> failure)
{
    if (failure && !m_saveFailure)
        Console::print(
            QStringLiteral("❌ [SyncQueue] The queue of unsent changes could not be saved: ") + *failure);
    m_saveFailure = std::move(failure);
}
