#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

// The signed-in user's notifications on the backend, through three procedures. Holds no state.
// Every failure writes its console line and reaches the caller.
class NotificationsRemoteSource final
{
public:
    static constexpr int pageSize = 50;

    // The newest notifications as the backend lists them.
    QCoro::Task<QList<QJsonObject>> getNotifications();
    QCoro::Task<> markNotificationRead(QString notificationId);
    QCoro::Task<> markAllNotificationsRead();
};
