/*
 * Checks that one call of initExpensesFeature() registers the sources, the repository, the use
 * cases and the cubit of the expenses slice in the shared locator.
 */
#include "features/expenses/expenses_di.h"

#include <gtest/gtest.h>

#include "features/expenses/bloc/expenses_cubit.h"
#include "features/expenses/data/repositories/expenses_repository_impl.h"
#include "platform/service_locator.h"

TEST(ExpensesFeature, RegistersTheSliceWithoutMakingAnyOfIt)
{
    initExpensesFeature();
    // The locator is asked only whether each type is registered; nothing is resolved here.
    const ServiceLocator &locator = ServiceLocator::instance();
    EXPECT_TRUE(locator.isRegistered<ExpensesLocalSourceContract>());
    EXPECT_TRUE(locator.isRegistered<ExpensesRemoteSourceContract>());
    EXPECT_TRUE(locator.isRegistered<ExpensesRepositoryContract>());
    EXPECT_TRUE(locator.isRegistered<GetExpensesUseCase>());
    EXPECT_TRUE(locator.isRegistered<AddExpenseUseCase>());
    EXPECT_TRUE(locator.isRegistered<DeleteExpenseUseCase>());
    EXPECT_TRUE(locator.isRegistered<ExpensesCubit>());
}
