#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "features/notifications/data/notification_item.h"
#include "features/notifications/data/notifications_remote_source.h"

class NetworkMonitor;

// The signed-in user's notifications: the backend's list kept for 30 minutes in the preferences,
// marked with the user it belongs to, and served offline or when the backend fails however old it
// is, but never to another user. Marking read needs the backend: it fails offline or when the
// backend refuses, and the cache changes only after the backend accepted.
class NotificationsRepository final
{
public:
    static constexpr qint64 cacheLifetimeMs = 30 * 60 * 1000;
    static inline const QString cacheDataKey = QStringLiteral("notifications_cache_data");
    static inline const QString cacheTimeKey = QStringLiteral("notifications_cache_time");
    static inline const QString unreadCountKey = QStringLiteral("notifications_unread_count");
    static inline const QString cacheUserKey = QStringLiteral("notifications_cache_user");
    static inline const QString offlineMessage
        = QStringLiteral("يجب توفر اتصال بالإنترنت لتحديد الإشعارات كمقروءة");

    explicit NotificationsRepository(NetworkMonitor &network,
        std::shared_ptr<NotificationsRemoteSource> remote = std::make_shared<NotificationsRemoteSource>());

    // Never fails: at worst an empty list.
    QCoro::Task<QList<NotificationItem>> getNotifications();
    // Fail offline (NetworkException with offlineMessage) and when the backend refuses.
    QCoro::Task<> markNotificationRead(QString notificationId);
    QCoro::Task<> markAllNotificationsRead();

private:
    // The cached list of `userId`; none when absent, of another user or unreadable.
    std::optional<QList<QJsonObject>> _loadFromCache(const QString &userId) const;
    bool _isCacheFresh() const;
    // Also stores the list's unread count.
    void _saveToCache(const QList<QJsonObject> &rows, const QString &userId);
    void requireOnline() const;

    NetworkMonitor &m_network;
    std::shared_ptr<NotificationsRemoteSource> m_remote;
};
