#include "features/payments/data/expenses_repository.h"

#include <QSet>

#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/utils/records_by_id.h"
#include "features/payments/data/expense_local_mapper.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

constexpr qint64 cacheLifetimeMs = 300'000;
constexpr qint64 backendReadTimeLimitMs = 30'000;
const QString entity = QStringLiteral("expenses");

} // namespace

ExpensesRepository::ExpensesRepository(NetworkMonitor &network, std::shared_ptr<ExpensesRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

QCoro::Task<QList<Expense>> ExpensesRepository::getExpenses()
{
    const std::optional<QDateTime> cachedAt = m_local.getLastCacheTime();
    if (cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs) {
        const QList<Expense> cached = m_local.getExpenses();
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
        QList<Expense> expenses = co_await Async::withTimeout(m_remote->getExpenses(), backendReadTimeLimitMs);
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
        Console::print(QStringLiteral("❌ [ExpensesRepo] Remote fetch failed: ") + currentError());
    }
    co_return m_local.getExpenses();
}

QCoro::Task<Expense> ExpensesRepository::addExpense(Expense expense)
{
    if (expense.id.isEmpty())
        expense.id = Ids::newUuid();
    const QJsonObject record = _ExpenseLocalMapper::toMap(expense).toObject();
    std::optional<Expense> before;
    qsizetype beforeIndex = -1;
    try {
        QList<Expense> expenses = m_local.getExpenses();
        beforeIndex = RecordsById::indexOf(expenses, expense.id);
        if (beforeIndex >= 0)
            before = expenses[beforeIndex];
        RecordsById::put(expenses, expense);
        m_local.saveExpenses(expenses);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [ExpensesRepo] Local cache save failed: ") + currentError());
    }

    if (m_network.isOnline()) {
        std::exception_ptr failure;
        try {
            const Expense stored = co_await m_remote->addExpense(expense);
            m_local.replaceExpense(expense.id, stored);
            co_return stored;
        } catch (...) {
            failure = std::current_exception();
        }
        const auto putBack = [&] {
            QList<Expense> expenses = m_local.getExpenses();
            RecordsById::restore(expenses, expense.id, before, beforeIndex);
            m_local.saveExpenses(expenses);
        };
        RecordChanges::settleFailure(failure, putBack,
                                     QStringLiteral("⚠️ [ExpensesRepo] Remote add failed, queued for sync: "));
    }
    _queueSyncOperation(expense.id, record);
    co_return expense;
}

void ExpensesRepository::_queueSyncOperation(const QString &id, const QJsonObject &record)
{
    ServiceLocator &locator = ServiceLocator::instance();
    if (!locator.isRegistered<SyncService>())
        return;
    locator.get<SyncService>()->addSyncOperation(
        SyncOperation::pending(SyncOperationType::Create, entity, id, SyncOperation::recordData(id, record)));
    Console::print(QStringLiteral("🔄 [ExpensesRepo] Queued ") + textOf(SyncOperationType::Create) + QStringLiteral(" for ")
                   + entity + QStringLiteral(" (") + id + QLatin1Char(')'));
}
