/*
 * Checks the stores for preferences and for secrets: what they return, what reaches the disk and
 * what happens when the place behind them refuses. The preferences tests write through
 * SettingsKeyValueStore and then either open a second store on the same file or read the file's
 * text directly, because the store's own answers can run ahead of the disk. The tests for secrets
 * await each coroutine before they go on, and look at failures and at the fallback to memory.
 */
#include "platform/key_value_store.h"
#include "platform/secure_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/local_storage_status.h"
#include "support/await.h"
#include "support/read_only_file.h"
#include "support/test_environment.h"

TEST(SettingsKeyValueStore, KeepsTypedValuesAcrossInstances)
{
    const QString file = TestEnvironment::tempPath() + "/prefs.ini";
    {
        SettingsKeyValueStore store(file);
        store.setString("language_code", "en");
        // The number is beyond the range of 32 bits, so a store that narrowed it would fail below.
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

// A save that changes several keys writes the file once, when its outermost batch ends; the
// store itself answers with the new values at once.
TEST(SettingsKeyValueStore, ABatchReachesTheFileWhenItsOutermostScopeEnds)
{
    const QString file = TestEnvironment::tempPath() + "/batched.ini";
    SettingsKeyValueStore store(file);
    store.setString("kept", "before");
    // The file's own text: another QSettings of this process would share the store's unsaved values.
    const auto onDisk = [&](const QString &key) -> QString {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith(key.toUtf8() + '='))
                return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
        }
        return {};
    };
    {
        // Batches nest: the end of the inner one must not write, since the outer one is still
        // open.
        KeyValueStore::Batch outer(store);
        store.setString("day_list", "[1,2]");
        {
            KeyValueStore::Batch inner(store);
            store.setString("sync_queue", "[3]");
            store.remove("kept");
        }
        EXPECT_EQ(store.getString("sync_queue"), "[3]");
        EXPECT_FALSE(store.contains("kept"));
        EXPECT_EQ(onDisk("day_list"), "") << "an inner batch does not write";
        EXPECT_EQ(onDisk("kept"), "before");
    }
    // The settings format quotes a text with a comma, which would otherwise separate list entries;
    // "[3]" has none and stays bare.
    EXPECT_EQ(onDisk("day_list"), "\"[1,2]\"");
    EXPECT_EQ(onDisk("sync_queue"), "[3]");
    EXPECT_EQ(onDisk("kept"), "");
    store.setString("after", "x");
    EXPECT_EQ(onDisk("after"), "x") << "writes outside a batch go to the file at once again";
}

TEST(KeyValueStore, OneProcessWideInstanceSeesEveryWrite)
{
    // Three ways to the same store: a value set through one instance() call is seen by the next
    // call and by the test environment's store.
    KeyValueStore::instance().setString("selected_center_id", "c1");
    EXPECT_EQ(KeyValueStore::instance().getString("selected_center_id"), "c1");
    EXPECT_EQ(TestEnvironment::keyValueStore().getString("selected_center_id"), "c1");
}

TEST(MemorySecureStore, RefusesWorkWhenFailing)
{
    MemorySecureStore store;
    await(store.write("k", "secret"));
    EXPECT_EQ(await(store.read("k")), "secret");
    // The key holds a value by now, yet reading it throws. A caller can thus tell a store that
    // fails from one that has no entry.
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
    // This is asked after a write has been tried. With a working secret service the value would
    // outlast the store object, and the expectations below would not apply.
    if (!store.isUsingMemoryFallback())
        GTEST_SKIP() << "this machine has a secret service";
    EXPECT_EQ(await(store.read("SUPABASE_PERSIST_SESSION_KEY")), "session");
    const QStringList written
        = QDir(TestEnvironment::tempPath()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_TRUE(written.isEmpty()) << "nothing was written to a plain file";
    // A second store object stands for the next start of the program; values held in memory do not
    // pass from one object to the other.
    KeychainSecureStore nextRun(QStringLiteral("KestrovaTest"));
    EXPECT_EQ(await(nextRun.read("SUPABASE_PERSIST_SESSION_KEY")), std::nullopt);
}

TEST(SettingsKeyValueStore, AWriteTheFileRefusesIsToldAndStillReadBackForTheRun)
{
    const QString file = TestEnvironment::tempPath() + QStringLiteral("/prefs.ini");
    SettingsKeyValueStore store(file);
    // This first write must succeed, so that the file holds an old value to compare with after the
    // refused one.
    store.setString(QStringLiteral("selected_center_id"), QStringLiteral("c1"));
    EXPECT_EQ(store.writeFailure(), std::nullopt);
    ReadOnlyFile readOnly(file);
    // An account such as root can write whatever the permission bits say, and then there would be
    // no refusal to test.
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "this machine lets the test write any file";

    store.setString(QStringLiteral("selected_center_id"), QStringLiteral("c2"));

    EXPECT_TRUE(store.writeFailure().has_value()) << "the write did not reach the file";
    EXPECT_EQ(store.getString(QStringLiteral("selected_center_id")), QStringLiteral("c2"));
    // The failure is also reported to the process-wide status, with the store, the cause and the
    // path, so that code without access to this store can learn of it.
    const std::optional<LocalStorageStatus::Problem> problem = LocalStorageStatus::instance().problem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->store, LocalStorageStatus::Store::preferences);
    EXPECT_EQ(problem->cause, LocalStorageStatus::Cause::noPermission);
    EXPECT_EQ(problem->path, file);
    // The file is read directly, because the store would answer with the unsaved "c2".
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray kept = written.readAll();
    EXPECT_TRUE(kept.contains("c1") && !kept.contains("c2"))
        << "the file kept what it had: " << kept.toStdString();
}
