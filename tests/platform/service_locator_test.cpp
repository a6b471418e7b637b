/*
 * Checks the three lifetimes a ServiceLocator can give a type: one ready object, one made on first
 * use, or a new one for each request. Both tests work on the same process-wide instance.
 */
#include "platform/service_locator.h"

#include <gtest/gtest.h>

namespace {

struct Counter
{
    int value = 0;
};

} // namespace

TEST(ServiceLocator, GivesEachKindOfRegistrationItsLifetime)
{
    auto &locator = ServiceLocator::instance();
    int made = 0;

    locator.registerSingleton(std::make_shared<Counter>());
    EXPECT_EQ(locator.get<Counter>(), locator.get<Counter>());

    // Registering the type again replaces what was there, so this maker answers from now on.
    locator.registerLazySingleton<Counter>([&made] {
        ++made;
        return std::make_shared<Counter>();
    });
    EXPECT_EQ(made, 0) << "a lazy single instance is made on first use";
    auto first = locator.get<Counter>();
    EXPECT_EQ(locator.get<Counter>(), first);
    EXPECT_EQ(made, 1);

    locator.registerFactory<Counter>([&made] {
        ++made;
        return std::make_shared<Counter>();
    });
    EXPECT_NE(locator.get<Counter>(), locator.get<Counter>());
    // One object came from the lazy registration and two from the factory calls just above.
    EXPECT_EQ(made, 3);
}

TEST(ServiceLocator, ResetForgetsEverythingAndMissingServicesThrow)
{
    auto &locator = ServiceLocator::instance();
    EXPECT_FALSE(locator.isRegistered<Counter>());
    EXPECT_THROW(locator.get<Counter>(), std::logic_error);
    locator.registerSingleton(std::make_shared<Counter>());
    EXPECT_TRUE(locator.isRegistered<Counter>());
    locator.reset();
    EXPECT_FALSE(locator.isRegistered<Counter>());
}
