#include "platform/key_value_store.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QDir>

#include <gtest/gtest.h>

#include "support/await.h"
#include "support/test_environment.h"

TEST(SettingsKeyValueStore, KeepsTypedValuesAcrossInstances)
{
    const QString file = TestEnvironment::tempPath() + "/prefs.ini";
    {
        SettingsKeyValueStore store(file);
        store.setString("language_code", "en");
        store.setInt("cache_time", 1'700'000'000'123);
        store.setBool("is_dark_mode", true);
        store.setString("gone", "x");
        store.remove("gone");
    }
    SettingsKeyValueStore reopened(file);
    EXPECT_EQ(reopened.getString("language_code"), "en");
    EXPECT_EQ(reopened.getInt("cache_time"), 1'700'000'000'123);
    EXPECT_EQ(reopened.getBool("is_dark_mode"), true);
    EXPECT_FALSE(reopened.contains("gone"));
    EXPECT_EQ(reopened.getInt("language_code"), std::nullopt) << "a text is not a number";
    reopened.clear();
    EXPECT_TRUE(reopened.keys().isEmpty());
}

TEST(KeyValueStore, OneProcessWideInstanceSeesEveryWrite)
{
    KeyValueStore::instance().setString("selected_center_id", "c1");
    EXPECT_EQ(KeyValueStore::instance().getString("selected_center_id"), "c1");
    EXPECT_EQ(TestEnvironment::keyValueStore().getString("selected_center_id"), "c1");
}

TEST(MemorySecureStore, RefusesWorkWhenFailing)
{
    MemorySecureStore store;
    await(store.write("k", "secret"));
    EXPECT_EQ(await(store.read("k")), "secret");
    store.setFailing(true);
    EXPECT_THROW(await(store.read("k")), SecureStoreException);
    EXPECT_THROW(await(store.write("k", "v")), SecureStoreException);
}

TEST(KeychainSecureStore, KeepsSecretsInMemoryWhereTheSystemHasNoSecretService)
{
    // No session bus here: the keychain has no backend, so the values must survive only in memory.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    KeychainSecureStore store(QStringLiteral("KestrovaTest"));
    await(store.write("SUPABASE_PERSIST_SESSION_KEY", "session"));
    if (!store.isUsingMemoryFallback())
        GTEST_SKIP() << "this machine has a secret service";
    EXPECT_EQ(await(store.read("SUPABASE_PERSIST_SESSION_KEY")), "session");
    const QStringList written = QDir(TestEnvironment::tempPath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(written.isEmpty()) << "nothing was written to a plain file";
    KeychainSecureStore nextRun(QStringLiteral("KestrovaTest"));
    EXPECT_EQ(await(nextRun.read("SUPABASE_PERSIST_SESSION_KEY")), std::nullopt);
}
