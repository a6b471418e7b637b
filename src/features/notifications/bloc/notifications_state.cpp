/*
 * Derives the unread count from the list on each call; nothing is stored.
 */
#include "features/notifications/bloc/notifications_state.h"

#include <algorithm>

int NotificationsState::unreadCount() const
{
    return int(std::count_if(
        items.begin(), items.end(), [](const NotificationItem &item) { return item.isUnread(); }));
}
