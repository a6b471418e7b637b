/*
 * Puts shared ownership of the local database behind an interface.
 */
#pragma once

#include <memory>
#include <utility>

class AppDatabase;

// The slice's local source over the local database.
class ExpensesLocalSourceContract
{
public:
    // Virtual, so deleting through the contract also releases the implementation's database
    // pointer.
    virtual ~ExpensesLocalSourceContract() = default;
};

class ExpensesLocalSourceImpl final : public ExpensesLocalSourceContract
{
public:
    explicit ExpensesLocalSourceImpl(std::shared_ptr<AppDatabase> database)
        : m_database(std::move(database))
    {
    }

private:
    std::shared_ptr<AppDatabase> m_database;
};
