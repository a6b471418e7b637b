#include "core/storage/secure_local_storage.h"

#include <gtest/gtest.h>

#include "platform/secure_store.h"
#include "support/await.h"
#include "support/test_environment.h"

TEST(SecureLocalStorage, KeepsTheSessionInItsOneSecureEntry)
{
    SecureLocalStorage storage;
    await(storage.initialize());
    EXPECT_FALSE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), std::nullopt);

    await(storage.persistSession(R"({"access_token":"a"})"));
    EXPECT_EQ(TestEnvironment::secureStore().values(),
              (QMap<QString, QString>{{"SUPABASE_PERSIST_SESSION_KEY", R"({"access_token":"a"})"}}));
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
    TestEnvironment::secureStore().setFailing(true);

    EXPECT_FALSE(await(storage.hasAccessToken()));
    EXPECT_EQ(await(storage.accessToken()), std::nullopt);
    EXPECT_NO_THROW(await(storage.persistSession("new session")));
    EXPECT_NO_THROW(await(storage.removePersistedSession()));

    TestEnvironment::secureStore().setFailing(false);
    EXPECT_EQ(await(storage.accessToken()), "stored earlier") << "neither the write nor the removal happened";
}
