#pragma once

// The repository interface of the layered expenses slice. Start-up registers the slice, but the
// payments screen works with the payments-side ExpensesRepository: nothing resolves this one.
class ExpensesRepositoryContract
{
public:
    virtual ~ExpensesRepositoryContract() = default;
};
