/*
 * Gives three use case types a common base that stores the shared repository; they inherit its
 * constructor and differ by type alone, which lets each be registered and injected separately.
 */
#pragma once

#include <memory>
#include <utility>

#include "features/expenses/domain/repositories/expenses_repository_contract.h"

// The slice's use cases; each holds the slice's repository.
class ExpenseUseCase
{
public:
    explicit ExpenseUseCase(std::shared_ptr<ExpensesRepositoryContract> repository)
        : m_repository(std::move(repository))
    {
    }
    virtual ~ExpenseUseCase() = default;

protected:
    // Shared, so the repository lives at least as long as a use case holding it.
    std::shared_ptr<ExpensesRepositoryContract> m_repository;
};

class GetExpensesUseCase final : public ExpenseUseCase
{
public:
    using ExpenseUseCase::ExpenseUseCase;
};

class AddExpenseUseCase final : public ExpenseUseCase
{
public:
    using ExpenseUseCase::ExpenseUseCase;
};

class DeleteExpenseUseCase final : public ExpenseUseCase
{
public:
    using ExpenseUseCase::ExpenseUseCase;
};
