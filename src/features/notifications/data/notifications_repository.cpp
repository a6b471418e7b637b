/*
 * Serves notifications through a cache-first read and keeps the local copy in step with marks the
 * backend has accepted. The cache is a list of raw rows plus a save time, an unread count and the
 * id of its owner. Reads go through CacheFirstRead, which is given the load, freshness, fetch and
 * save steps; marks need a connection, go to the backend first and then rewrite the cached rows.
 * Cache trouble is printed or taken as a miss and does not fail the call.
 */
#include "features/notifications/data/notifications_repository.h"

#include <QJsonArray>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/offline/cache_first_read.h"
#include "core/offline/cached_json_list.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;

namespace {

QString signedInUserId()
{
    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    return user ? user->id : QString();
}

QList<NotificationItem> itemsOf(const QList<QJsonObject> &rows)
{
    QList<NotificationItem> items;
    items.reserve(rows.size());
    for (const QJsonObject &row : rows)
        items.append(NotificationItem::fromRow(row));
    return items;
}

// Compares with a JSON false, so a row whose is_read is missing or null does not count, just as in
// NotificationItem::isUnread().
int unreadIn(const QList<QJsonObject> &rows)
{
    return int(std::count_if(rows.begin(), rows.end(),
        [](const QJsonObject &row) { return row.value(QStringLiteral("is_read")) == QJsonValue(false); }));
}

} // namespace

NotificationsRepository::NotificationsRepository(
    NetworkMonitor &network, std::shared_ptr<NotificationsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

QCoro::Task<QList<NotificationItem>> NotificationsRepository::getNotifications()
{
    // Fixed before the wait and captured by the steps below, so rows are saved under the user who
    // asked even if another signs in meanwhile.
    const QString userId = signedInUserId();
    const CacheFirstRead<QList<QJsonObject>> cacheFirst {
        QStringLiteral("NotificationsRepo"),
        QStringLiteral("notifications"),
        [this, userId] { return _loadFromCache(userId); },
        [this] { return _isCacheFresh(); },
        [this] { return m_remote->getNotifications(); },
        [this, userId](const QList<QJsonObject> &rows) { _saveToCache(rows, userId); },
    };
    QCoro::Task<std::optional<QList<QJsonObject>>> read = cacheFirst.read(m_network.isOnline());
    const std::optional<QList<QJsonObject>> rows = co_await std::move(read);
    // A read that yields nothing becomes an empty list; the caller cannot tell it from an empty
    // inbox.
    co_return rows ? itemsOf(*rows) : QList<NotificationItem> {};
}

QCoro::Task<> NotificationsRepository::markNotificationRead(QString notificationId)
{
    // Comes first so that offline neither the backend nor the cache is touched.
    requireOnline();
    const QString userId = signedInUserId();
    co_await m_remote->markNotificationRead(notificationId);
    // Reached only when the backend accepted the mark, since a failure throws past it. The cache
    // is loaded after the wait to pick up what a read may have saved meanwhile.
    std::optional<QList<QJsonObject>> cached = _loadFromCache(userId);
    if (!cached)
        co_return;
    for (QJsonObject &row : *cached) {
        // The id is compared through fromRow() because a row may hold it as a number while the
        // caller has text: 42 matches "42".
        if (NotificationItem::fromRow(row).id == notificationId)
            row.insert(QStringLiteral("is_read"), true);
    }
    // Saving also recounts the unread rows and renews the save time.
    _saveToCache(*cached, userId);
}

QCoro::Task<> NotificationsRepository::markAllNotificationsRead()
{
    requireOnline();
    const QString userId = signedInUserId();
    co_await m_remote->markAllNotificationsRead();
    std::optional<QList<QJsonObject>> cached = _loadFromCache(userId);
    if (!cached)
        co_return;
    // Rows without is_read get it too, so none is left undecided.
    for (QJsonObject &row : *cached)
        row.insert(QStringLiteral("is_read"), true);
    _saveToCache(*cached, userId);
}

void NotificationsRepository::requireOnline() const
{
    if (!m_network.isOnline())
        throw NetworkException(offlineMessage);
}

std::optional<QList<QJsonObject>> NotificationsRepository::_loadFromCache(const QString &userId) const
{
    try {
        const KeyValueStore &store = KeyValueStore::instance();
        // A list without its owner (or of nobody signed in) is served to no one.
        const std::optional<QString> owner = store.getString(cacheUserKey);
        if (userId.isEmpty() || !owner || *owner != userId)
            return std::nullopt;
        // An absent or empty entry is a miss, not an empty list.
        if (store.getString(cacheDataKey).value_or(QString()).isEmpty())
            return std::nullopt;
        return CachedJsonList::read(cacheDataKey);
    } catch (...) {
        Console::print(QStringLiteral("⚠️  [NotificationsRepo] Failed to read cache: ") + currentError());
        return std::nullopt;
    }
}

bool NotificationsRepository::_isCacheFresh() const
{
    try {
        const std::optional<qint64> savedAt = KeyValueStore::instance().getInt(cacheTimeKey);
        // A list with no save time, or one whose time cannot be read, counts as stale.
        return savedAt && Clock::instance().now().toMSecsSinceEpoch() - *savedAt < cacheLifetimeMs;
    } catch (...) {
        return false;
    }
}

void NotificationsRepository::_saveToCache(const QList<QJsonObject> &rows, const QString &userId)
{
    // Rows of nobody signed in are not kept, as _loadFromCache() would refuse them anyway.
    if (userId.isEmpty())
        return;
    try {
        KeyValueStore &store = KeyValueStore::instance();
        // The rows, time, count and owner belong together: rows beside another user's id would be
        // served to the wrong person.
        const KeyValueStore::Batch oneWrite(store);
        QJsonArray entries;
        for (const QJsonObject &row : rows)
            entries.append(row);
        CachedJsonList::replace(cacheDataKey, entries);
        store.setInt(cacheTimeKey, Clock::instance().now().toMSecsSinceEpoch());
        store.setInt(unreadCountKey, unreadIn(rows));
        store.setString(cacheUserKey, userId);
    } catch (...) {
        // The failure ends here, so rows already fetched or a mark already accepted still reach
        // the caller as a success.
        Console::print(QStringLiteral("⚠️  [NotificationsRepo] Failed to save cache: ") + currentError());
    }
}
