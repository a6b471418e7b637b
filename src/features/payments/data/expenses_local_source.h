#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// The centre's expenses as one JSON list in the preferences store ("cached_expenses", saved at
// "expenses_cache_time"); expenses have no local table. Synchronous, so a cache change reads,
// changes and writes with nothing in between. A cached expense that cannot be read is left out
// with "❌ [ExpensesLocal] Parse Error: " and the error; the others stay.
class ExpensesLocalSource final
{
public:
    static inline const QString cacheKey = QStringLiteral("cached_expenses");
    static inline const QString cacheTimeKey = QStringLiteral("expenses_cache_time");

    QList<Expense> getExpenses() const;
    void saveExpenses(const QList<Expense> &expenses) const;
    std::optional<QDateTime> getLastCacheTime() const;
    // Puts `stored` (the backend's copy) in place of the cached expense `id`; false, and nothing
    // saved, when no such expense is cached.
    bool replaceExpense(const QString &id, const Expense &stored) const;
};
