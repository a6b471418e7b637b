#pragma once

#include <QCoroTask>
#include <QString>

#include "features/notifications/bloc/notifications_state.h"
#include "platform/bloc.h"

class CenterProvider;
class NotificationsRepository;

// The notifications screen's state holder. It keeps the centre context's unread count (the
// sidebar's badge) in step with the list: set on each load, lowered or zeroed only once the
// backend has accepted a mark. A mark that fails leaves the list and the badge as they were and
// says so through failed().
class NotificationsCubit final : public Cubit<NotificationsState>
{
    Q_OBJECT
public:
    static inline const QString markFailedMessage
        = QStringLiteral("تعذر تحديد الإشعار كمقروء، حاول مرة أخرى");
    static inline const QString markAllFailedMessage
        = QStringLiteral("تعذر تحديد كل الإشعارات كمقروءة، حاول مرة أخرى");

    // Loads at once.
    NotificationsCubit(
        NotificationsRepository &repository, CenterProvider &center, QObject *parent = nullptr);

    void load();
    // A tap on the notification `id`: starts marking it read when it is unread, and gives the path
    // its data names (empty when none) for the screen to open.
    QString open(const QString &id);
    void markAllRead();

signals:
    // A mark did not happen; the message is for the user.
    void failed(const QString &message);

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runMarkRead(QString id);
    QCoro::Task<> runMarkAllRead();

    NotificationsRepository &m_repository;
    CenterProvider &m_center;
};
