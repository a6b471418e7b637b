/*
 * Calls the backend's procedures and hands back plain JSON rows, leaving their meaning to the
 * caller. Each method has the same shape: the request runs inside a try block, and the catch
 * prints a line and rethrows, so logging never hides a failure.
 */
#include "features/notifications/data/notifications_remote_source.h"

#include <QJsonArray>

#include "core/error/app_exceptions.h"
#include "core/supabase/backend_requests.h"
#include "platform/console.h"

using BackendRequests::currentError;

QCoro::Task<QList<QJsonObject>> NotificationsRemoteSource::getNotifications()
{
    try {
        const QJsonObject params { { QStringLiteral("p_limit"), pageSize } };
        const QJsonValue answer
            = co_await BackendRequests::rpc(QStringLiteral("get_my_notifications"), params).execute();
        // Null passes as an empty list, because toArray() turns it into an empty array; an object,
        // text or number is refused.
        if (!answer.isArray() && !answer.isNull())
            throw FormatException(QStringLiteral("get_my_notifications did not answer a list"));
        QList<QJsonObject> rows;
        for (const QJsonValue &row : answer.toArray()) {
            // One malformed entry fails the whole read rather than being dropped silently. This
            // throw, like the one above, lands in the catch below and is logged as well.
            if (!row.isObject())
                throw FormatException(
                    QStringLiteral("get_my_notifications answered an entry that is not an object"));
            rows.append(row.toObject());
        }
        co_return rows;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getNotifications] Error: ") + currentError());
        // A bare throw passes on the same exception, so callers can still tell its type.
        throw;
    }
}

// A failed mark is passed on: the caller keeps the notification unread rather than show it read
// while the backend still counts it.
QCoro::Task<> NotificationsRemoteSource::markNotificationRead(QString notificationId)
{
    try {
        const QJsonObject params { { QStringLiteral("p_notification_id"), notificationId } };
        co_await BackendRequests::rpc(QStringLiteral("mark_notification_read"), params).execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [markNotificationRead] Error: ") + currentError());
        throw;
    }
}

QCoro::Task<> NotificationsRemoteSource::markAllNotificationsRead()
{
    try {
        const QJsonObject noParams;
        co_await BackendRequests::rpc(QStringLiteral("mark_all_notifications_read"), noParams).execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [markAllNotificationsRead] Error: ") + currentError());
        throw;
    }
}
