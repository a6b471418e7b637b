#pragma once

#include <QCoroTask>
#include <QString>

// Writers of the notification rows other areas send after their changes. A failed write is only
// written to the console: a notice never undoes or fails the change it reports.
class NotificationHelper final
{
public:
    NotificationHelper() = delete;

    // Tells a parent (`recipientUserId`) that a payment of `amount` pounds was recorded.
    static QCoro::Task<> notifyPaymentRecorded(QString centerId, QString recipientUserId, double amount);
};
