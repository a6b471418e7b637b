/*
 * Runs the loading and marking of notifications as coroutines over the repository and publishes
 * each result as a new state. The public methods only start these coroutines and return without
 * waiting. Each one guards the cubit with a QPointer across its wait, then changes a copy of the
 * state as it is after the wait, and updates the centre's unread count beside it.
 */
#include "features/notifications/bloc/notifications_cubit.h"

#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/providers/center_provider.h"
#include "features/notifications/data/notifications_repository.h"
#include "platform/async.h"

namespace {

// Offline the user is told why; any other failure gets the screen's own words.
QString failureMessage(const std::exception_ptr &error, const QString &otherwise)
{
    // Rethrowing is the way to find the type behind an exception_ptr. A NetworkException with any
    // other text also falls through to `otherwise`.
    try {
        std::rethrow_exception(error);
    } catch (const NetworkException &offline) {
        if (QString::fromStdString(offline.what()) == NotificationsRepository::offlineMessage)
            return NotificationsRepository::offlineMessage;
    } catch (...) {
    }
    return otherwise;
}

} // namespace

NotificationsCubit::NotificationsCubit(
    NotificationsRepository &repository, CenterProvider &center, QObject *parent)
    : Cubit(NotificationsState {}, parent)
    , m_repository(repository)
    , m_center(center)
{
    load();
}

void NotificationsCubit::load()
{
    Async::start(runLoad());
}

QString NotificationsCubit::open(const QString &id)
{
    const auto found = std::find_if(state().items.begin(), state().items.end(),
        [&id](const NotificationItem &item) { return item.id == id; });
    if (found == state().items.end())
        return {};
    // Copied before the marking starts, because a new state would replace the list that `found`
    // points into.
    const QString route = found->route;
    if (found->isUnread())
        Async::start(runMarkRead(id));
    return route;
}

void NotificationsCubit::markAllRead()
{
    Async::start(runMarkAllRead());
}

QCoro::Task<> NotificationsCubit::runLoad()
{
    QPointer<NotificationsCubit> self(this);
    // Starts from the current state, so the items already read stay in it during a reload.
    NotificationsState loading = state();
    loading.loading = true;
    emitState(std::move(loading));
    QList<NotificationItem> items;
    try {
        items = co_await m_repository.getNotifications();
    } catch (...) {
        // A failed load only lowers the flag and keeps the earlier items; failed() is not emitted,
        // as it speaks for marks.
        if (self) {
            NotificationsState failed = state();
            failed.loading = false;
            emitState(std::move(failed));
        }
        co_return;
    }
    if (!self || isClosed())
        co_return;
    NotificationsState loaded { false, std::move(items) };
    m_center.updateUnreadCount(loaded.unreadCount());
    emitState(std::move(loaded));
}

// The id is taken by value, since the caller's string may be gone when the wait ends.
QCoro::Task<> NotificationsCubit::runMarkRead(QString id)
{
    QPointer<NotificationsCubit> self(this);
    try {
        co_await m_repository.markNotificationRead(id);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self && !isClosed())
            emit failed(failureMessage(error, markFailedMessage));
        co_return;
    }
    if (!self || isClosed())
        co_return;
    // The state is read after the wait, so a list loaded in the meantime is not overwritten by an
    // older one.
    NotificationsState next = state();
    for (NotificationItem &item : next.items) {
        if (item.id == id) {
            item = item.markedRead();
            break;
        }
    }
    emitState(std::move(next));
    // Keeps the badge from going below zero: 3 becomes 2, 0 stays 0.
    if (m_center.unreadNotificationsCount() > 0)
        m_center.updateUnreadCount(m_center.unreadNotificationsCount() - 1);
}

QCoro::Task<> NotificationsCubit::runMarkAllRead()
{
    QPointer<NotificationsCubit> self(this);
    try {
        co_await m_repository.markAllNotificationsRead();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self && !isClosed())
            emit failed(failureMessage(error, markAllFailedMessage));
        co_return;
    }
    if (!self || isClosed())
        co_return;
    NotificationsState next = state();
    for (NotificationItem &item : next.items)
        item = item.markedRead();
    emitState(std::move(next));
    m_center.updateUnreadCount(0);
}
