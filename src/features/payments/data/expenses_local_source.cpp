#include "features/payments/data/expenses_local_source.h"

#include <algorithm>

#include "features/payments/data/expense_local_mapper.h"

QList<Expense> ExpensesLocalSource::getExpenses() const
{
    return m_list.read<Expense>(&_ExpenseLocalMapper::fromMap);
}

void ExpensesLocalSource::saveExpenses(const QList<Expense> &expenses) const
{
    QList<QJsonObject> elements;
    elements.reserve(expenses.size());
    for (const Expense &expense : expenses)
        elements.append(_ExpenseLocalMapper::toMap(expense).toObject());
    m_list.save(elements);
}

std::optional<QDateTime> ExpensesLocalSource::getLastCacheTime() const
{
    return m_list.savedAt();
}

bool ExpensesLocalSource::replaceExpense(const QString &id, const Expense &stored) const
{
    QList<Expense> expenses = getExpenses();
    const auto it = std::find_if(expenses.begin(), expenses.end(), [&](const Expense &expense) { return expense.id == id; });
    if (it == expenses.end())
        return false;
    *it = stored;
    saveExpenses(expenses);
    return true;
}
