/*
 * Joins the local source, the remote source and the connectivity monitor in one repository object,
 * sharing ownership of the two sources.
 */
#pragma once

#include <memory>
#include <utility>

#include "features/expenses/data/sources/expenses_local_source_impl.h"
#include "features/expenses/data/sources/expenses_remote_source_impl.h"
#include "features/expenses/domain/repositories/expenses_repository_contract.h"

class NetworkMonitor;

class ExpensesRepositoryImpl final : public ExpensesRepositoryContract
{
public:
    ExpensesRepositoryImpl(std::shared_ptr<ExpensesLocalSourceContract> local,
        std::shared_ptr<ExpensesRemoteSourceContract> remote, NetworkMonitor &network)
        : m_local(std::move(local))
        , m_remote(std::move(remote))
        , m_network(network)
    {
    }

private:
    std::shared_ptr<ExpensesLocalSourceContract> m_local;
    std::shared_ptr<ExpensesRemoteSourceContract> m_remote;
    /* Held by reference and not owned, so the monitor must outlive the repository. */
    NetworkMonitor &m_network;
};
