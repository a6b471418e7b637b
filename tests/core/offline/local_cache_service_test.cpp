/*
 * Exercises the saved centre row, its id and its frozen flag, and the clearing that takes them
 * away together with the other caches. The tests also use the key-value store directly, to plant
 * texts that are no centre row and to see which keys remain. Clearing reaches the attendance day
 * lists in the local database too. The first test reads before it writes, so it needs to start
 * with nothing stored.
 */
#include "core/offline/local_cache_service.h"

#include <functional>

#include <QJsonArray>

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/offline/center_cache_keys.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"
#include "support/test_environment.h"

TEST(LocalCacheService, KeepsTheCentreRowIdAndFrozenFlag)
{
    LocalCacheService &cache = LocalCacheService::instance();
    EXPECT_EQ(cache.getCenterData(), std::nullopt);
    EXPECT_EQ(cache.getCenterId(), std::nullopt);
    EXPECT_FALSE(cache.isCenterFrozen()) << "no synchronisation has found the centre inactive yet";

    // The row mixes Arabic text, a boolean, numbers and a nested object, so the comparison below
    // covers the whole value and not just the id.
    const QJsonObject row { { "id", "c1" }, { "name", "مركز النور" }, { "is_active", true },
        { "billing_config", QJsonObject { { "billing_type", "monthly" }, { "grace_sessions", 2 } } },
        { "student_count", 41 } };
    cache.saveCenterData(row);
    cache.saveCenterId("c1");
    cache.setCenterFrozen(true);

    EXPECT_EQ(cache.getCenterData(), row);
    EXPECT_EQ(cache.getCenterId(), "c1");
    EXPECT_TRUE(cache.isCenterFrozen());
    cache.setCenterFrozen(false);
    EXPECT_FALSE(cache.isCenterFrozen());
}

TEST(LocalCacheService, ReadsAStoredRowThatIsNotAJsonObjectAsAbsent)
{
    const struct
    {
        const char *name;
        QString stored;
    } cases[] = {
        { "empty text", "" },
        { "not JSON", "{\"id\": \"c1\"" },
        { "a JSON list", "[{\"id\": \"c1\"}]" },
        { "a JSON text", "\"c1\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An unreadable row must also be a quiet one: the result is nullopt, with no exception and
        // no console line.
        ConsoleCapture console;
        KeyValueStore::instance().setString("cache_center_data", c.stored);
        EXPECT_EQ(LocalCacheService::instance().getCenterData(), std::nullopt);
        EXPECT_TRUE(console.lines().isEmpty());
    }
}

TEST(LocalCacheService, ClearingForgetsTheCentreWithItsFrozenFlagAndEveryOtherCacheEntry)
{
    KeyValueStore &store = KeyValueStore::instance();
    LocalCacheService &cache = LocalCacheService::instance();
    cache.saveCenterData(QJsonObject { { "id", "c1" } });
    cache.saveCenterId("c1");
    cache.setCenterFrozen(true);
    store.setString("cache_students_c1", "[]");
    store.setInt("cache_students_c1_timestamp", 1'768'471'200'000);
    store.setString("cache_groups", "[]");
    // The two centre ids are not caches: they survive the clearing, as does the dark mode setting,
    // while the id kept by saveCenterId is forgotten.
    store.setString("selected_center_id", "c1");
    store.setString("last_center_id", "c1");
    store.setBool("is_dark_mode", true);
    ConsoleCapture console;

    cache.clearAll();

    EXPECT_EQ(cache.getCenterData(), std::nullopt);
    EXPECT_EQ(cache.getCenterId(), std::nullopt);
    EXPECT_FALSE(cache.isCenterFrozen()) << "another centre signed in here must not start frozen";
    // Sorted so that the comparison does not depend on the order in which the store lists its
    // keys.
    QStringList left = store.keys();
    left.sort();
    EXPECT_EQ(left, (QStringList { "is_dark_mode", "last_center_id", "selected_center_id" }));
    EXPECT_EQ(console.lines(),
        QStringList { QStringLiteral("🗑️ [Cache] تم مسح كل البيانات المخزنة") });
}

// The attendance days are a centre's cache too, though they live in the local database.
TEST(LocalCacheService, ClearingEmptiesTheDayListsOfTheLocalDatabase)
{
    const struct
    {
        const char *name;
        std::function<void()> clear;
    } cases[] = {
        { "clearing the cache", [] { LocalCacheService::instance().clearAll(); } },
        { "removing the centre's keys", [] { CenterCacheKeys::removeAll(KeyValueStore::instance()); } },
    };
    auto database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/cache.sqlite");
    // Neither clearing call is handed the database, so it is registered here for both to find.
    ServiceLocator::instance().registerSingleton<AppDatabase>(database);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        database->attendanceDayLists().insertOrReplace(
            AttendanceDayList { "cache_attendance_2026-01-15_c1", "[]" });
        database->attendanceDayLists().insertOrReplace(
            AttendanceDayList { "cache_attendance_2026-01-15_c2", "[]" });
        // The material outlives the first pass, so the second pass writes the same m1 again; the
        // count below stays 1 both times.
        database->materials().insertOrUpdate(MaterialsCompanion::insert("m1", "c1", "Grammar notes", 40.0));

        c.clear();

        EXPECT_EQ(database->attendanceDayLists().count(), 0);
        EXPECT_EQ(database->materials().count(), 1) << "the records themselves are not a cache";
    }

    // A database that refuses fails the clearing, after the preferences' caches went.
    database->attendanceDayLists().insert(AttendanceDayList { "cache_attendance_2026-01-15_c1", "[]" });
    KeyValueStore::instance().setString("cache_students_c1", "[]");
    // With query_only on, SQLite refuses writes on this connection but still answers reads, so the
    // deletion fails while count() below can show that the day list is still there.
    database->execute("PRAGMA query_only = ON");
    ConsoleCapture console;
    EXPECT_ANY_THROW(LocalCacheService::instance().clearAll());
    EXPECT_FALSE(KeyValueStore::instance().contains("cache_students_c1"));
    EXPECT_EQ(database->attendanceDayLists().count(), 1);
    EXPECT_FALSE(console.contains("تم مسح كل البيانات المخزنة")) << "not told cleared";
}

TEST(LocalCacheService, InitialisingWritesItsLineEveryTime)
{
    // A second call is not skipped as already done: two calls give two identical lines.
    ConsoleCapture console;
    LocalCacheService::instance().initialize();
    LocalCacheService::instance().initialize();
    const QString line = QStringLiteral("💾 [Cache] تم تهيئة خدمة التخزين المحلي");
    EXPECT_EQ(console.lines(), (QStringList { line, line }));
}
