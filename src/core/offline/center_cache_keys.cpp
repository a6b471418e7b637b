/*
 * Decides which preference entries hold a centre's cached records, and wipes them together with
 * the attendance day lists in the database. Removal puts each stored key to a test made of one
 * prefix and a list of names, so a new cache is emptied only if its key passes that test.
 */
#include "core/offline/center_cache_keys.h"

#include <algorithm>

#include "core/database/app_database.h"
#include "platform/key_value_store.h"
#include "platform/service_locator.h"

QStringList CenterCacheKeys::unprefixedKeys()
{
    return {
        QStringLiteral("cached_schedule_sessions"),
        QStringLiteral("schedule_cache_timestamp"),
        QStringLiteral("cached_payments"),
        QStringLiteral("payments_cache_time"),
        QStringLiteral("cached_expenses"),
        QStringLiteral("expenses_cache_time"),
        QStringLiteral("dashboard_cache_data"),
        QStringLiteral("dashboard_cache_time"),
        QStringLiteral("dashboard_cache_center"),
        QStringLiteral("notifications_cache_data"),
        QStringLiteral("notifications_cache_time"),
        QStringLiteral("notifications_unread_count"),
        QStringLiteral("notifications_cache_user"),
        QStringLiteral("support_tickets_cache"),
        QStringLiteral("support_tickets_cache_time"),
    };
}

bool CenterCacheKeys::isCenterCacheKey(const QString &key)
{
    // Does not catch a key such as "cached_payments", which has "d" where the prefix has "_"; such
    // names need the list below.
    if (key.startsWith(QStringLiteral("cache_")))
        return true;
    // Held in a local so that begin() and end() belong to the same list.
    const QStringList names = unprefixedKeys();
    return std::any_of(names.begin(), names.end(),
        [&](const QString &name) { return key == name || key.startsWith(name + QLatin1Char('_')); });
}

void CenterCacheKeys::removeAll(KeyValueStore &store)
{
    // Taken as a list before the loop, which then does not walk the store while removing from it.
    const QStringList keys = store.keys();
    for (const QString &key : keys) {
        if (isCenterCacheKey(key))
            store.remove(key);
    }
    clearDatabaseCaches();
}

void CenterCacheKeys::clearDatabaseCaches()
{
    if (const std::shared_ptr<AppDatabase> database = ServiceLocator::instance().find<AppDatabase>())
        database->attendanceDayLists().deleteAll();
}
