#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class RealtimeChannel;
struct AuthStateChange;

// The desktop's notification service, one per process: it registers this machine as a device of
// the signed-in user, listens to the live feed of that user's new notifications and recounts the
// unread ones. This desktop displays nothing itself: a new notification and a system-error alert
// are console lines. The feed follows the signed-in user: a sign-out leaves it, a sign-in of
// another user joins that user's feed.
class NotificationService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationService)
public:
    // The process's instance, made on first use and kept until the process ends.
    static NotificationService &instance();

    // Its own instance (tests); the program uses instance().
    explicit NotificationService(QObject *parent = nullptr);
    ~NotificationService() override;

    // Runs its steps once; later calls do nothing. Never fails: the device registration and the
    // recount log their own failures. Without a signed-in user only the first and last lines.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    // Writes the alert as a console line: the title first, then " - " and the message.
    void showSystemErrorAlert(const QString &message, const QString &title);

    // The user whose feed is held; empty when none.
    const QString &listenedUserId() const { return m_listenedUserId; }

signals:
    // Every recount of the signed-in user's unread notifications.
    void unreadCountChanged(int count);

private:
    void _initLocalNotifications();
    QCoro::Task<> _registerDeviceToken();
    void _startRealtimeListener();
    void _stopRealtimeListener();
    void _showLocalNotification(const QJsonObject &row);
    QCoro::Task<> _updateUnreadCount();
    void followSignIns();
    void onAuthEvent(const AuthStateChange &change);

    bool m_initialized = false;
    // Owned by the backend client's realtime socket; gone with it.
    QPointer<RealtimeChannel> m_channel;
    QString m_listenedUserId;
    std::unique_ptr<QObject> m_authSubscription;
};
