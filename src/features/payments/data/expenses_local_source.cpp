/*
 * Keeps the expenses as one list that is rewritten whole on every change: replaceExpense() reads
 * it, swaps one element and saves it again. ExpenseLocalMapper converts each entry in both
 * directions.
 */
#include "features/payments/data/expenses_local_source.h"

#include <QJsonArray>

#include "core/offline/cached_json_list.h"
#include "core/utils/records_by_id.h"
#include "features/payments/data/expense_local_mapper.h"

QList<Expense> ExpensesLocalSource::getExpenses() const
{
    QList<Expense> expenses;
    // fromMap() throws before the append happens, so an unreadable entry adds nothing to the
    // result.
    CachedJsonList::readEach(cacheKey, QStringLiteral("ExpensesLocal"),
        [&](const QJsonObject &entry) { expenses.append(ExpenseLocalMapper::fromMap(entry)); });
    return expenses;
}

void ExpensesLocalSource::saveExpenses(const QList<Expense> &expenses) const
{
    QJsonArray entries;
    for (const Expense &expense : expenses)
        entries.append(ExpenseLocalMapper::toMap(expense).toObject());
    CachedJsonList::write(cacheKey, entries, cacheTimeKey);
}

std::optional<QDateTime> ExpensesLocalSource::getLastCacheTime() const
{
    return CachedJsonList::writtenAt(cacheKey, cacheTimeKey);
}

bool ExpensesLocalSource::replaceExpense(const QString &id, const Expense &stored) const
{
    QList<Expense> expenses = getExpenses();
    // The search goes by the given `id`, not by stored.id, so the entry is found even if the two
    // differ.
    const qsizetype index = RecordsById::indexOf(expenses, id);
    if (index < 0)
        return false;
    expenses[index] = stored;
    saveExpenses(expenses);
    return true;
}
