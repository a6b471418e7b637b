#include "core/offline/host_lookup.h"

#include <gtest/gtest.h>

#include "platform/async.h"
#include "platform/signal_wait.h"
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

// The system's answer is delivered through the event loop, which runs no more once the program
// ends: the look-up then ends at once instead of holding its frame for ever.
TEST(SystemHostLookup, ALookUpStillRunningWhenTheProgramEndsIsAbandoned)
{
    SystemHostLookup lookup;
    bool abandoned = false;
    bool answered = false;
    Async::start([](SystemHostLookup &from, bool &failed, bool &done) -> QCoro::Task<> {
        try {
            co_await from.lookup("localhost");
            done = true;
        } catch (const HostLookupError &) {
            failed = true;
        }
    }(lookup, abandoned, answered));
    ASSERT_FALSE(answered) << "the answer comes through the event loop";

    Async::endWaits();
    EXPECT_TRUE(abandoned);
    Async::resetWaits();
}
