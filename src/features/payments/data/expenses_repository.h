#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

#include "core/database/expenses_table.h"
#include "core/sync/local_records.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_remote_source.h"
#include "shared/models/models.h"

class NetworkMonitor;

// The centre's expenses: a five-minute cache in front of the backend. An expense is cached at
// once and inserted when online; offline, or after a failure on the way, its creation is queued
// with its cache map as "record" for the sync engine to insert. A refused insert is undone in the
// cache and reaches the caller.
class ExpensesRepository final
{
public:
    explicit ExpensesRepository(NetworkMonitor &network,
        std::shared_ptr<ExpensesRemoteSource> remote = std::make_shared<ExpensesRemoteSource>());

    // The cache while it is younger than 300 seconds and not empty; offline the cache; otherwise
    // the backend's list (30 seconds at most) followed by the cached expenses it lacks, stored as
    // the new cache. A failed backend read gives the cache.
    QCoro::Task<QList<Expense>> getExpenses();
    // An expense without an id gets one. Online: the backend's stored expense, which replaces the
    // local copy in the cache; otherwise the local copy.
    QCoro::Task<Expense> addExpense(Expense expense);

private:
    NetworkMonitor &m_network;
    std::shared_ptr<ExpensesRemoteSource> m_remote;
    ExpensesLocalSource m_local;
    // The cache alone: expenses keep no local row.
    LocalRecords<Expense, ExpensesTable> m_records;
};
