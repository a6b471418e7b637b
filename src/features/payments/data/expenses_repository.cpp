/*
 * Chooses between the cached expenses and the backend's, and writes new ones to both.
 * getExpenses() tries a fresh cache, then the network, and merges what only the cache holds into
 * the backend's list. addExpense() describes its steps (the local write with its undo, the insert,
 * storing the answer, the queue entry) and leaves their running to writeThrough(). Both work on
 * the same cache through m_local.
 */
#include "features/payments/data/expenses_repository.h"

#include <QSet>

#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/sync_operation.h"
#include "core/sync/write_through.h"
#include "features/payments/data/expense_local_mapper.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

// The comparison is strict: a cache saved at 10:00:00 is served at 10:04:59 and no longer at
// 10:05:00.
constexpr qint64 cacheLifetimeMs = 300'000;
constexpr qint64 backendReadTimeLimitMs = 30'000;
const QString entity = QStringLiteral("expenses");

} // namespace

// The callbacks hold `this` and use m_local only when called, so the repository must stay at its
// address while m_records is in use.
ExpensesRepository::ExpensesRepository(NetworkMonitor &network, std::shared_ptr<ExpensesRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
    , m_records({
          .readCache = [this] { return m_local.getExpenses(); },
          .writeCache = [this](const QList<Expense> &expenses) { m_local.saveExpenses(expenses); },
          .restoreFailureLine = QStringLiteral("⚠️ [ExpensesRepo] Local cache save failed: "),
      })
{
}

QCoro::Task<QList<Expense>> ExpensesRepository::getExpenses()
{
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    if (cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs) {
        const QList<Expense> cached = m_local.getExpenses();
        // An empty list goes on to the network even when it is fresh.
        if (!cached.isEmpty()) {
            Console::print(QStringLiteral("⚡ [ExpensesRepo] Returning cached data (%1)").arg(cached.size()));
            co_return cached;
        }
    }
    if (!m_network.isOnline()) {
        Console::print(QStringLiteral("📴 [ExpensesRepo] Offline: Returning local data"));
        co_return m_local.getExpenses();
    }
    try {
        QList<Expense> expenses
            = co_await Async::withTimeout(m_remote->getExpenses(), backendReadTimeLimitMs);
        // The cache is read after the await, so an expense added while the backend was answering
        // is merged too. A backend list of b, a and a cache of c, a give b, a, c.
        QSet<QString> listed;
        for (const Expense &expense : std::as_const(expenses))
            listed.insert(expense.id);
        // Expenses recorded here that the backend does not list yet stay, after the backend's.
        for (const Expense &cached : m_local.getExpenses()) {
            if (!listed.contains(cached.id))
                expenses.append(cached);
        }
        m_local.saveExpenses(expenses);
        co_return expenses;
    } catch (...) {
        // A timeout ends here like other read failures, and the cache is returned below.
        Console::print(QStringLiteral("❌ [ExpensesRepo] Remote fetch failed: ") + currentError());
    }
    co_return m_local.getExpenses();
}

QCoro::Task<Expense> ExpensesRepository::addExpense(Expense expense)
{
    // The id is settled before any step runs, so the cache entry, the insert and the queued
    // creation share it and a repeated insert can be recognised.
    if (expense.id.isEmpty())
        expense.id = Ids::newUuid();
    // The lambdas borrow `expense` by reference; it lives in this coroutine's frame, which lasts
    // until the awaited write has ended.
    RecordChanges::Write<Expense> write {
        .local =
            [&] {
                // Starts as a step that does nothing, so there is something to call even if
                // undoFor() throws. A cache failure is only printed and does not stop the insert.
                RecordChanges::UndoLocal undo = [] {};
                try {
                    // Must come before put(), while the cache does not yet hold the new expense.
                    undo = m_records.undoFor(expense.id);
                    m_records.put(expense);
                } catch (...) {
                    Console::print(
                        QStringLiteral("⚠️ [ExpensesRepo] Local cache save failed: ") + currentError());
                }
                return undo;
            },
        .remote = [&] { return m_remote->addExpense(expense); },
        .stored = [&](const Expense &answer) { m_local.replaceExpense(expense.id, answer); },
        .queued
        = { SyncOperationType::Create, entity, expense.id, ExpenseLocalMapper::toMap(expense).toObject(),
            QStringLiteral("ExpensesRepo"), QStringLiteral(" for ") },
        .failureLine = QStringLiteral("⚠️ [ExpensesRepo] Remote add failed, queued for sync: "),
    };
    const std::optional<Expense> stored = co_await writeThrough(m_network, std::move(write));
    co_return stored.value_or(expense);
}
