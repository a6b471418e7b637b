#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "features/payments/data/cached_json_list.h"
#include "shared/models/models.h"

// The centre's expenses as one JSON list in the preferences store ("cached_expenses", saved at
// "expenses_cache_time"); expenses have no local table. Synchronous, so a cache change reads,
// changes and writes with nothing in between.
class ExpensesLocalSource final
{
public:
    QList<Expense> getExpenses() const;
    void saveExpenses(const QList<Expense> &expenses) const;
    std::optional<QDateTime> getLastCacheTime() const;
    // Puts `stored` (the backend's copy) in place of the cached expense `id`; false, and nothing
    // saved, when no such expense is cached.
    bool replaceExpense(const QString &id, const Expense &stored) const;

private:
    CachedJsonList m_list{QStringLiteral("cached_expenses"), QStringLiteral("expenses_cache_time"),
                          QStringLiteral("ExpensesLocal")};
};
