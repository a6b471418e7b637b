/*
 * Wires the slice with lambdas that look up their own dependencies when they run, so the order of
 * the registrations here does not matter. Resolving the state holder walks down the chain: it asks
 * for three use cases, these ask for the repository, and the repository asks for the two sources.
 */
#include "features/expenses/expenses_di.h"

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/supabase_client.h"
#include "features/expenses/bloc/expenses_cubit.h"
#include "features/expenses/data/repositories/expenses_repository_impl.h"
#include "platform/service_locator.h"

void initExpensesFeature()
{
    ServiceLocator &locator = ServiceLocator::instance();
    locator.registerFactory<ExpensesLocalSourceContract>([] {
        // The database has to be registered by the time a source is first made, not when this
        // function runs.
        return std::make_shared<ExpensesLocalSourceImpl>(ServiceLocator::instance().get<AppDatabase>());
    });
    locator.registerFactory<ExpensesRemoteSourceContract>([] {
        return std::make_shared<ExpensesRemoteSourceImpl>(ServiceLocator::instance().get<SupabaseClient>());
    });
    // As a single instance it is shared by the use cases, and it keeps the one pair of sources
    // made for it although these are registered as factories.
    locator.registerLazySingleton<ExpensesRepositoryContract>([] {
        ServiceLocator &services = ServiceLocator::instance();
        return std::make_shared<ExpensesRepositoryImpl>(services.get<ExpensesLocalSourceContract>(),
            services.get<ExpensesRemoteSourceContract>(), NetworkMonitor::instance());
    });
    locator.registerFactory<GetExpensesUseCase>([] {
        return std::make_shared<GetExpensesUseCase>(
            ServiceLocator::instance().get<ExpensesRepositoryContract>());
    });
    locator.registerFactory<AddExpenseUseCase>([] {
        return std::make_shared<AddExpenseUseCase>(
            ServiceLocator::instance().get<ExpensesRepositoryContract>());
    });
    locator.registerFactory<DeleteExpenseUseCase>([] {
        return std::make_shared<DeleteExpenseUseCase>(
            ServiceLocator::instance().get<ExpensesRepositoryContract>());
    });
    // Nothing registers a centre id for the slice, so its state holder is made without one.
    locator.registerFactory<ExpensesCubit>([] {
        ServiceLocator &services = ServiceLocator::instance();
        return std::make_shared<ExpensesCubit>(services.get<GetExpensesUseCase>(),
            services.get<AddExpenseUseCase>(), services.get<DeleteExpenseUseCase>(), std::nullopt);
    });
}
