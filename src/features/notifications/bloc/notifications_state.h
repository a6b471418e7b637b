#pragma once

#include <QList>

#include "features/notifications/data/notification_item.h"

// What the notifications screen shows: a loading indicator until the list is read, then the list.
struct NotificationsState
{
    bool loading = true;
    QList<NotificationItem> items;

    // The notifications whose is_read is false; those without one do not count.
    int unreadCount() const;

    bool operator==(const NotificationsState &other) const = default;
};
