/*
 * Tests both what SecureLocalStorage answers and how often it bothers the credential store for the
 * answer. The first two tests use the test environment's store; the others install a
 * CountingSecureStore, whose `reads` is the measure. A new SecureLocalStorage object stands for
 * the next start of the program, so it can know only what earlier objects left in the stores.
 */
#include "core/storage/secure_local_storage.h"

#include <gtest/gtest.h>

#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "support/await.h"
#include "support/counting_secure_store.h"
#include "support/test_environment.h"

TEST(SecureLocalStorage, KeepsTheSessionInItsOneSecureEntry)
{
    SecureLocalStorage storage;
    await(storage.initialize());
    EXPECT_FALSE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), std::nullopt);

    await(storage.persistSession(R"({"access_token":"a"})"));
    // Compares the whole map, so a second entry beside the session would fail too.
    EXPECT_EQ(TestEnvironment::secureStore().values(),
        (QMap<QString, QString> { { "SUPABASE_PERSIST_SESSION_KEY", R"({"access_token":"a"})" } }));
    EXPECT_TRUE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), R"({"access_token":"a"})");

    await(storage.removePersistedSession());
    EXPECT_TRUE(TestEnvironment::secureStore().values().isEmpty());
    EXPECT_FALSE(await(storage.hasAccessToken()));
}

TEST(SecureLocalStorage, TreatsAFailingStoreAsEmptyAndNeverThrows)
{
    SecureLocalStorage storage;
    await(storage.persistSession("stored earlier"));
    // Fails only from here on: the refused write and removal need an existing entry that they
    // could have spoiled.
    TestEnvironment::secureStore().setFailing(true);

    EXPECT_FALSE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), std::nullopt);
    EXPECT_NO_THROW(await(storage.persistSession("new session")));
    EXPECT_NO_THROW(await(storage.removePersistedSession()));

    TestEnvironment::secureStore().setFailing(false);
    EXPECT_EQ(TestEnvironment::secureStore().values(),
        (QMap<QString, QString> { { "SUPABASE_PERSIST_SESSION_KEY", "stored earlier" } }))
        << "neither the write nor the removal happened";
    EXPECT_EQ(await(storage.accessToken()), std::nullopt)
        << "the sign-out holds although the store kept the entry";
}

TEST(SecureLocalStorage, AStartAfterASignOutNeverAsksTheCredentialStore)
{
    auto store = std::make_shared<CountingSecureStore>();
    SecureStore::setInstance(store);
    SecureLocalStorage storage;
    await(storage.persistSession("session"));
    await(storage.removePersistedSession());
    // Left by a run that crashed between the two steps, or by another program: nobody signed in
    // by this program's last word.
    await(store->memory.write(SecureLocalStorage::sessionKey, "left behind"));

    // A fresh object remembers nothing of the calls above, so its answer has to rest on what the
    // sign-out recorded outside the credential store. The stray entry went in through `memory`,
    // past the storage and its record.
    EXPECT_FALSE(await(SecureLocalStorage().hasAccessToken()));
    EXPECT_EQ(store->reads, 0);
}

TEST(SecureLocalStorage, PreferencesThatNeverHeardOfTheStoreAskItOnceAndRemember)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        bool failing;
        // Zero only where the first start got a clear answer that nothing is stored. A found
        // session has to be fetched again, and a refusal settles nothing.
        int readsOnTheNextStart;
    };
    const Case cases[] = {
        { "an earlier version's session comes back", QStringLiteral("session"), false, 1 },
        { "an empty store is not asked again", std::nullopt, false, 0 },
        { "a refusing store is asked again", std::nullopt, true, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the record of the empty store left by the second case would keep the third
        // from asking at all, and its first count would be 0 instead of 1.
        TestEnvironment::keyValueStore().clear();
        auto store = std::make_shared<CountingSecureStore>();
        SecureStore::setInstance(store);
        if (c.stored)
            await(store->memory.write(SecureLocalStorage::sessionKey, *c.stored));
        store->memory.setFailing(c.failing);

        EXPECT_EQ(await(SecureLocalStorage().hasAccessToken()), c.stored.has_value());
        EXPECT_EQ(store->reads, 1);
        store->reads = 0;
        EXPECT_EQ(await(SecureLocalStorage().hasAccessToken()), c.stored.has_value());
        EXPECT_EQ(store->reads, c.readsOnTheNextStart);
    }
}

TEST(SecureLocalStorage, AWriteTheStoreReportedAsFailedIsStillLookedForAtTheNextStart)
{
    auto store = std::make_shared<CountingSecureStore>();
    SecureStore::setInstance(store);
    store->memory.setFailing(true);
    await(SecureLocalStorage().persistSession("session"));
    store->memory.setFailing(false);
    // Plays a store that kept the entry although it reported a failure. Writing to `memory`
    // directly leaves the storage's own record as the failed call left it.
    await(store->memory.write(SecureLocalStorage::sessionKey, "session"));

    EXPECT_TRUE(await(SecureLocalStorage().hasAccessToken()));
}
