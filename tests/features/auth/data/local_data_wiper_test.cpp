/*
 * Checks what each kind of wipe removes and what it leaves, using a machine filled with every
 * known cache key, some other keys and a few database rows. The partial wipe drops ids only, the
 * full wipe empties nearly everything, and the clean-up for a new centre decides separately about
 * the database and the caches. The tests call the wipes through AuthService and then compare the
 * keys still present, the row counts, the frozen flag and the log. Both key lists are shared by
 * all tests, so a new cache key belongs in the matching list.
 */
#include "features/auth/data/local_data_wiper.h"

#include <gtest/gtest.h>

#include "core/offline/local_cache_service.h"
#include "core/storage/secure_local_storage.h"
#include "features/auth/auth_test_fixture.h"
#include "features/auth/data/auth_service.h"
#include "platform/key_value_store.h"

namespace {

// Every key-value cache of a centre, as the areas that fill them name them.
const QStringList centreCacheKeys = {
    "cache_center_data",
    "cache_center_id",
    "cache_students_c1",
    "cache_students_c1_timestamp",
    "cache_groups_c1",
    "cache_subjects",
    "cache_attendance_2026-01-15_c1",
    "cache_settings_course_prices_c1",
    "cache_settings_users_c1_timestamp",
    "cached_schedule_sessions",
    "schedule_cache_timestamp",
    "cached_payments",
    "payments_cache_time",
    "cached_expenses",
    "expenses_cache_time",
    "dashboard_cache_data",
    "dashboard_cache_time",
    "dashboard_cache_center",
    "notifications_cache_data",
    "notifications_cache_time",
    "notifications_unread_count",
    "notifications_cache_user",
    "support_tickets_cache",
    "support_tickets_cache_time",
};

// Keys that are not a centre's cached records.
const QStringList otherKeys = {
    "selected_center_id",
    "current_user_id",
    "current_teacher_id",
    "cached_user_data",
    "last_center_id",
    "teacher_ids_patched_c1",
    "theme_mode",
};

class LocalDataWiperTest : public AuthTest
{
protected:
    // A machine that has worked for centre c1: identity keys, settings, every area's cache (the
    // attendance days in the local database), the frozen flag and a student in the local database.
    void fillMachineOfCentre(const QString &lastCenterId, const QString &cachedCenterId)
    {
        KeyValueStore &store = KeyValueStore::instance();
        for (const QString &key : centreCacheKeys)
            store.setString(key, "[]");
        for (const QString &key : otherKeys)
            store.setString(key, "kept");
        // These two ids are also in the lists written above, so they have to be set after the
        // loops or the placeholder values would replace them.
        store.setString("last_center_id", lastCenterId);
        store.setString("cache_center_id", cachedCenterId);
        store.setBool("center_is_frozen", true);
        addLocalStudent();
        // The cached days also live in a database table, under a key that ends in the centre's id,
        // for example cache_attendance_2026-01-15_c1.
        database->attendanceDayLists().insertOrReplace(
            AttendanceDayList { "cache_attendance_2026-01-15_" + cachedCenterId, "[]" });
    }

    // Keeps the order of the list it is given, so the result can be compared directly with a whole
    // list or part of one. It looks at presence alone, not at values.
    static QStringList presentOf(const QStringList &keys)
    {
        QStringList present;
        for (const QString &key : keys) {
            if (KeyValueStore::instance().contains(key))
                present << key;
        }
        return present;
    }
};

} // namespace

TEST_F(LocalDataWiperTest, PartialWipeRemovesOnlyTheFourIdKeys)
{
    fillMachineOfCentre("c1", "c1");

    await(AuthService::_clearAllLocalData(false));

    // Of the seven keys, the ids of the selected centre, the user and the teacher and the cached
    // user data are gone. last_center_id has to survive, since the later clean-up compares the new
    // centre with it.
    EXPECT_EQ(
        presentOf(otherKeys), (QStringList { "last_center_id", "teacher_ids_patched_c1", "theme_mode" }));
    EXPECT_EQ(presentOf(centreCacheKeys), centreCacheKeys);
    EXPECT_TRUE(LocalCacheService::instance().isCenterFrozen());
    EXPECT_EQ(localStudentCount(), 1) << "a new sign-in keeps the database until it knows the centre";
    EXPECT_EQ(logLines(),
        (QStringList {
            logLine(LogType::info, "🧹 بدء تنظيف البيانات المحلية..."),
            logLine(LogType::database, "✅ تم مسح المعرّفات الأساسية"),
            logLine(LogType::database, "   ✓ مسح Center ID"),
            logLine(LogType::database, "   ✓ مسح User ID"),
            logLine(LogType::database, "   ✓ مسح البيانات المؤقتة"),
            logLine(LogType::success, "✅ اكتمل تنظيف البيانات المحلية"),
        }));
}

TEST_F(LocalDataWiperTest, FullWipeEmptiesThePreferencesTheDatabaseAndTheCentreCache)
{
    fillMachineOfCentre("c1", "c1");
    // No sign-in happens in this test, so the key is set by hand to show that the full wipe spares
    // it.
    KeyValueStore::instance().setBool(SecureLocalStorage::sessionStoredKey, false);

    await(AuthService::_clearAllLocalData(true));

    // Only the word on the credential store stays: the next start need not ask the store itself.
    EXPECT_EQ(KeyValueStore::instance().keys(), QStringList { SecureLocalStorage::sessionStoredKey });
    EXPECT_EQ(KeyValueStore::instance().getBool(SecureLocalStorage::sessionStoredKey), false);
    EXPECT_FALSE(LocalCacheService::instance().isCenterFrozen());
    EXPECT_EQ(localStudentCount(), 0);
    // The attendance table is checked on its own, because counting students would not show that it
    // was left filled.
    EXPECT_EQ(database->attendanceDayLists().count(), 0);
    EXPECT_EQ(logLines(),
        (QStringList {
            logLine(LogType::info, "🧹 بدء تنظيف البيانات المحلية..."),
            logLine(LogType::database,
                "🗑️ جاري مسح جميع البيانات المحفوظة في التفضيلات..."),
            logLine(LogType::success, "✅ تم مسح جميع البيانات المحفوظة في التفضيلات"),
            logLine(LogType::database, "   ✓ مسح Center ID"),
            logLine(LogType::database, "   ✓ مسح User ID"),
            logLine(LogType::database, "   ✓ مسح البيانات المؤقتة"),
            logLine(
                LogType::database, "🗑️ جاري مسح قاعدة البيانات المحلية..."),
            logLine(LogType::success, "✅ تم مسح قاعدة البيانات المحلية بالكامل"),
            logLine(LogType::success, "✅ تم مسح Cache المحلي بالكامل"),
            logLine(LogType::success, "✅ اكتمل تنظيف البيانات المحلية"),
        }));
}

TEST_F(LocalDataWiperTest, CleanUpForANewCentreEmptiesEverythingOfAnotherCentreAndNothingOfTheSameOne)
{
    // Two comparisons decide each case. The database stays when lastCenterId equals newCenterId,
    // the caches when cachedCenterId does. In the last case c2 equals c2, so the student stays,
    // but the cache belongs to c1 and is emptied.
    const struct
    {
        const char *name;
        QString lastCenterId; // empty: never signed in on this machine
        QString cachedCenterId; // empty: nothing cached
        QString newCenterId;
        bool databaseKept;
        bool cachesKept;
        // Depends on the database's comparison alone: the last case logs the same line as the
        // first although its caches are emptied.
        QString logged;
    } cases[] = {
        { "the same centre again", "c1", "c1", "c1", true, true, "✅ نفس السنتر - لا حاجة للتنظيف" },
        { "another centre", "c1", "c1", "c2", false, false,
            "🗑️ تم اكتشاف سنتر مختلف - مسح البيانات القديمة" },
        { "the first sign-in on this machine", "", "", "c2", false, false,
            "🆕 أول تسجيل دخول - تنظيف قاعدة البيانات" },
        { "a cache left by another centre", "c2", "c1", "c2", true, false, "✅ نفس السنتر - لا حاجة للتنظيف" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Store, database and log outlive a pass of the loop. Without these resets a student kept
        // by one case would be counted in the next.
        KeyValueStore::instance().clear();
        database->clearAllData();
        AppLogger::reset();
        fillMachineOfCentre(c.lastCenterId, c.cachedCenterId);
        // The fill has just written this key, so it is removed again: a first sign-in means that
        // the key is absent.
        if (c.lastCenterId.isEmpty())
            KeyValueStore::instance().remove("last_center_id");
        if (c.cachedCenterId.isEmpty())
            KeyValueStore::instance().remove("cache_center_id");
        await(AuthService::_cleanupLocalDatabaseForNewCenter(c.newCenterId));

        EXPECT_EQ(localStudentCount(), c.databaseKept ? 1 : 0);
        // cache_center_id is there even after the caches were emptied, because the clean-up writes
        // it for the new centre. In the first sign-in case it was missing beforehand.
        EXPECT_EQ(
            presentOf(centreCacheKeys), c.cachesKept ? centreCacheKeys : QStringList { "cache_center_id" });
        // This table follows the caches and not the database. In the last case the student row
        // stays while the attendance day goes.
        EXPECT_EQ(database->attendanceDayLists().count(), c.cachesKept ? 1 : 0)
            << "the attendance days in the database go with the other caches";
        EXPECT_EQ(LocalCacheService::instance().isCenterFrozen(), c.cachesKept)
            << "the frozen flag belongs to the cached centre";
        EXPECT_EQ(LocalCacheService::instance().getCenterId(), c.newCenterId);
        EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), c.newCenterId);
        // The whole list is expected even where last_center_id was removed above, since the
        // clean-up writes it again.
        EXPECT_EQ(presentOf(otherKeys), otherKeys) << "ids and settings are not the centre's cache";
        EXPECT_TRUE(logLines().contains(logLine(LogType::info, c.logged)));
    }
}

TEST_F(LocalDataWiperTest, CleanUpWithoutALocalDatabaseOnlyWarns)
{
    // The fixture keeps its own pointer to the database, so the fill below still works. Only
    // lookups through the locator come back without one.
    ServiceLocator::instance().unregister<AppDatabase>();
    fillMachineOfCentre("c1", "c1");

    await(AuthService::_cleanupLocalDatabaseForNewCenter("c2"));

    // The old id stays, so a later clean-up that does have a database can still see that the
    // centre changed.
    EXPECT_EQ(KeyValueStore::instance().getString("last_center_id"), "c1");
    EXPECT_EQ(presentOf(centreCacheKeys), centreCacheKeys);
    EXPECT_EQ(logLines(),
        QStringList { logLine(
            LogType::warning, "⚠️ قاعدة البيانات المحلية غير متاحة") });
}
