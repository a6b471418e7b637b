#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// The backend's "expenses" of the current centre (CenterScope). Holds no state. Without a centre
// both operations fail with "Center ID not found"; other failures keep their kind.
class ExpensesRemoteSource final
{
public:
    // Newest date first.
    QCoro::Task<QList<Expense>> getExpenses();
    // Inserts the expense (the backend gives its id) and gives the stored row.
    QCoro::Task<Expense> addExpense(Expense expense);
};
