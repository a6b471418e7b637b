/*
 * Puts shared ownership of the backend client behind an interface.
 */
#pragma once

#include <memory>
#include <utility>

class SupabaseClient;

// The slice's remote source over the backend client.
class ExpensesRemoteSourceContract
{
public:
    // Virtual, so deleting through the contract also releases the implementation's client pointer.
    virtual ~ExpensesRemoteSourceContract() = default;
};

class ExpensesRemoteSourceImpl final : public ExpensesRemoteSourceContract
{
public:
    explicit ExpensesRemoteSourceImpl(std::shared_ptr<SupabaseClient> client)
        : m_client(std::move(client))
    {
    }

private:
    std::shared_ptr<SupabaseClient> m_client;
};
