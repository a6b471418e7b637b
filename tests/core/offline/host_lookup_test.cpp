#include "core/offline/host_lookup.h"

#include <gtest/gtest.h>

#include "support/await.h"

// Only names the machine answers itself, so the test never needs the network.
TEST(SystemHostLookup, GivesTheAddressesOfANameTheSystemKnows)
{
    SystemHostLookup lookup;
    const QList<QHostAddress> addresses = await(lookup.lookup("localhost"));
    ASSERT_FALSE(addresses.isEmpty());
    EXPECT_TRUE(addresses.first().isLoopback());
}

TEST(SystemHostLookup, ReportsANameThatCannotBeResolvedAsALookupFailure)
{
    SystemHostLookup lookup;
    EXPECT_THROW(await(lookup.lookup("")), HostLookupError);
}
