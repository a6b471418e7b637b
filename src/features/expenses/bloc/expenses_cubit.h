/*
 * Declares a state holder whose state variant has a single alternative, and which keeps three
 * shared use cases and an optional centre id handed to its constructor.
 */
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "features/expenses/domain/use_cases/expense_use_cases.h"
#include "platform/bloc.h"

// The slice's only state.
struct ExpensesInitial
{
    // With no members to compare, two values are equal at any time.
    bool operator==(const ExpensesInitial &) const = default;
};

using ExpensesState = std::variant<ExpensesInitial>;

// The slice's state holder: it starts in ExpensesInitial and defines nothing further.
class ExpensesCubit final : public Cubit<ExpensesState>
{
public:
    // The arguments are taken by value and moved on, so the holder shares ownership of the use
    // cases.
    ExpensesCubit(std::shared_ptr<GetExpensesUseCase> getExpenses,
        std::shared_ptr<AddExpenseUseCase> addExpense, std::shared_ptr<DeleteExpenseUseCase> deleteExpense,
        std::optional<QString> centerId)
        : Cubit(ExpensesInitial {})
        , m_getExpenses(std::move(getExpenses))
        , m_addExpense(std::move(addExpense))
        , m_deleteExpense(std::move(deleteExpense))
        , m_centerId(std::move(centerId))
    {
    }

private:
    std::shared_ptr<GetExpensesUseCase> m_getExpenses;
    std::shared_ptr<AddExpenseUseCase> m_addExpense;
    std::shared_ptr<DeleteExpenseUseCase> m_deleteExpense;
    // Empty means that no centre was given, which is distinct from an empty id.
    std::optional<QString> m_centerId;
};
