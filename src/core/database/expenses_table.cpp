/*
 * Hands an expense's text, JSON and hash to ExpensesTable, which the header defines only after
 * ExpenseData.
 */
#include "core/database/expenses_table.h"

QString ExpenseData::toString() const
{
    return ExpensesTable::rowText(*this);
}

QJsonObject ExpenseData::toJson() const
{
    return ExpensesTable::rowJson(*this);
}

size_t qHash(const ExpenseData &row, size_t seed)
{
    return ExpensesTable::rowHash(row, seed);
}
