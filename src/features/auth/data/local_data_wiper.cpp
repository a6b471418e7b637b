/*
 * Empties what this machine holds of an account: the preferences, the database and the key-value
 * cache. A full wipe takes all three, a partial one only a few identity keys, and a change of
 * centre takes the database and the centre's caches. The saved lastCenterId links these paths: it
 * outlives a partial wipe and tells the next sign-in whether the rows belong to its centre. A
 * database that could not be emptied stops the caller with LocalDataWipeFailedException, while
 * other standard exceptions are logged and the work ends or goes on without them.
 */
#include "features/auth/data/local_data_wiper.h"

#include "core/database/app_database.h"
#include "core/monitoring/app_logger.h"
#include "core/offline/center_cache_keys.h"
#include "core/offline/local_cache_service.h"
#include "core/providers/saved_identity_keys.h"
#include "core/storage/secure_local_storage.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"

LocalDataWipeFailedException::LocalDataWipeFailedException()
    : std::runtime_error(
        QStringLiteral("تعذّر مسح البيانات المحلية السابقة من هذا الجهاز، فلم يكتمل تسجيل الدخول حتى لا "
                       "تختلط ببيانات حسابك. تأكد من أن مجلد بيانات البرنامج قابل للكتابة ثم حاول مرة "
                       "أخرى.")
            .toStdString())
{
}

// A registered wiper wins, so a subclass that guards the wipe is used wherever callers come
// through here. The plain fallback wipes without asking.
std::shared_ptr<LocalDataWiper> LocalDataWiper::current()
{
    ServiceLocator &locator = ServiceLocator::instance();
    if (locator.isRegistered<LocalDataWiper>())
        return locator.get<LocalDataWiper>();
    return std::make_shared<LocalDataWiper>();
}

// Null means no database is registered: a full wipe then skips that step, and the cleanup for a
// new centre returns before it saves lastCenterId.
std::shared_ptr<AppDatabase> LocalDataWiper::localDatabase()
{
    ServiceLocator &locator = ServiceLocator::instance();
    if (locator.isRegistered<AppDatabase>())
        return locator.get<AppDatabase>();
    return nullptr;
}

// A std::exception from the store is logged and not passed on, so a full wipe still reaches the
// database afterwards.
void LocalDataWiper::clearSharedPreferences(bool full)
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        if (full) {
            AppLogger::database(QStringLiteral(
                "🗑️ جاري مسح جميع البيانات المحفوظة في التفضيلات..."));
            // What the credential store holds is not local data: the preferences' word on it stays.
            const std::optional<bool> sessionStored = store.getBool(SecureLocalStorage::sessionStoredKey);
            // The flag has to be read before this call, which removes it with the rest. If it was
            // absent it stays absent instead of coming back as false.
            store.clear();
            if (sessionStored)
                store.setBool(SecureLocalStorage::sessionStoredKey, *sessionStored);
            AppLogger::success(QStringLiteral("✅ تم مسح جميع البيانات المحفوظة في التفضيلات"));
        } else {
            // lastCenterId is not among the removed keys, so a later sign-in to the same centre
            // finds its id and keeps the rows.
            store.remove(SavedIdentityKeys::selectedCenterId);
            store.remove(SavedIdentityKeys::currentUserId);
            store.remove(SavedIdentityKeys::currentTeacherId);
            store.remove(SavedIdentityKeys::cachedUserData);
            AppLogger::database(QStringLiteral("✅ تم مسح المعرّفات الأساسية"));
        }
        AppLogger::database(QStringLiteral("   ✓ مسح Center ID"));
        AppLogger::database(QStringLiteral("   ✓ مسح User ID"));
        AppLogger::database(QStringLiteral("   ✓ مسح البيانات المؤقتة"));
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في مسح البيانات المحفوظة في التفضيلات"), error);
    }
}

QCoro::Task<> LocalDataWiper::clearAllLocalData(bool full)
{
    try {
        AppLogger::info(QStringLiteral("🧹 بدء تنظيف البيانات المحلية..."));
        // With full set this also drops lastCenterId. If the database wipe below then throws, the
        // next sign-in finds no last centre and empties the database again.
        clearSharedPreferences(full);
        if (full) {
            if (const std::shared_ptr<AppDatabase> database = localDatabase()) {
                AppLogger::database(
                    QStringLiteral("🗑️ جاري مسح قاعدة البيانات المحلية..."));
                clearDatabase(*database);
                AppLogger::success(QStringLiteral("✅ تم مسح قاعدة البيانات المحلية بالكامل"));
            }
            // The cache has its own try block: its failure is only a warning, as the database is
            // already empty by now.
            try {
                LocalCacheService::instance().initialize();
                LocalCacheService::instance().clearAll();
                AppLogger::success(QStringLiteral("✅ تم مسح Cache المحلي بالكامل"));
            } catch (const std::exception &error) {
                AppLogger::warning(QStringLiteral("⚠️ فشل مسح Cache المحلي"),
                    QString::fromUtf8(error.what()));
            }
        }
        AppLogger::success(QStringLiteral("✅ اكتمل تنظيف البيانات المحلية"));
    } catch (const LocalDataWipeFailedException &) {
        // This handler must stand before the std::exception one, which would also match this type
        // and swallow it.
        throw;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في تنظيف البيانات المحلية"), error);
    }
    // Nothing in this body is awaited, so this statement is what makes the function a coroutine.
    co_return;
}

void LocalDataWiper::clearDatabase(AppDatabase &database)
{
    // A wipe that did not happen must not pass for one: the rows would show in the next account.
    try {
        database.clearAllData();
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ تعذّر مسح قاعدة البيانات المحلية"), error);
        // The cause is only in the log line above; the exception carries a fixed message for the
        // user. Both callers rethrow this type.
        throw LocalDataWipeFailedException();
    }
}

QCoro::Task<> LocalDataWiper::cleanupLocalDatabaseForNewCenter(QString centerId)
{
    const std::shared_ptr<AppDatabase> database = localDatabase();
    if (!database) {
        AppLogger::warning(
            QStringLiteral("⚠️ قاعدة البيانات المحلية غير متاحة"));
        co_return;
    }
    try {
        KeyValueStore &store = KeyValueStore::instance();
        const std::optional<QString> lastCenterId = store.getString(SavedIdentityKeys::lastCenterId);
        // Forces the cache to be cleared even when its own saved id already matches. With last
        // centre A, new centre B and cached id B, the ids agree but the flag still clears it.
        bool anotherCenterWiped = false;
        if (lastCenterId && *lastCenterId != centerId) {
            AppLogger::info(QStringLiteral(
                "🗑️ تم اكتشاف سنتر مختلف - مسح البيانات القديمة"));
            AppLogger::database(QStringLiteral("   📦 السنتر القديم: ") + *lastCenterId);
            AppLogger::database(QStringLiteral("   📦 السنتر الجديد: ") + centerId);
            clearDatabase(*database);
            anotherCenterWiped = true;
            AppLogger::success(QStringLiteral("✅ تم مسح بيانات السنتر القديم"));
        } else if (!lastCenterId) {
            AppLogger::info(QStringLiteral("🆕 أول تسجيل دخول - تنظيف قاعدة البيانات"));
            // With no last centre saved, nothing tells whose rows these are, so they are removed
            // as well.
            clearDatabase(*database);
        } else {
            AppLogger::info(QStringLiteral("✅ نفس السنتر - لا حاجة للتنظيف"));
        }

        try {
            LocalCacheService &cache = LocalCacheService::instance();
            cache.initialize();
            // Read before saveCenterId overwrites it below, or the comparison would always find
            // the same centre.
            const std::optional<QString> cachedCenterId = cache.getCenterId();
            // The key-value caches of every area (roster, groups, timetable, payments, dashboard...)
            // belong to the centre that filled them: they go with the database, so nothing of one
            // centre is ever shown to another.
            if (!cachedCenterId || *cachedCenterId != centerId || anotherCenterWiped) {
                cache.clearAll();
                CenterCacheKeys::removeAll(store);
                AppLogger::success(QStringLiteral("✅ تم مسح Cache المرتبط بسنتر مختلف"));
            }
            cache.saveCenterId(centerId);
        } catch (const std::exception &error) {
            AppLogger::warning(QStringLiteral("⚠️ فشل تحديث Cache للمركز الجديد"),
                QString::fromUtf8(error.what()));
        }

        // Saved last, once the database is known to fit the centre. Going from A to B, a failed
        // database wipe leaves A here, so the next try sees another centre and wipes again. A
        // cache failure does not prevent the save.
        store.setString(SavedIdentityKeys::lastCenterId, centerId);
    } catch (const LocalDataWipeFailedException &) {
        throw;
    } catch (const std::exception &error) {
        AppLogger::error(QStringLiteral("❌ خطأ في تنظيف قاعدة البيانات المحلية"), error);
    }
}
