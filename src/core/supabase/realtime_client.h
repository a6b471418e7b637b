#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"

class RealtimeClient;

// One channel of the realtime socket: rows inserted into the tables it listens to arrive at its
// listeners while it is joined. After a dropped socket or a channel error it joins again by itself.
class RealtimeChannel final : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Closed,
        Joining,
        Joined,
        Errored,
    };
    Q_ENUM(Status)
    using InsertListener = std::function<void(const QJsonObject &record)>;

    ~RealtimeChannel() override;
    Q_DISABLE_COPY_MOVE(RealtimeChannel)

    const QString &name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    Status status() const { return m_status; }

    // Inserts into schema.table, narrowed by the server with `filter` ("user_id=eq.<id>"; empty:
    // every row). Listeners are added before subscribe().
    RealtimeChannel &onInsert(QString schema, QString table, QString filter, InsertListener listener);
    void subscribe();
    void unsubscribe();

signals:
    void statusChanged(RealtimeChannel::Status status);

private:
    friend class RealtimeClient;
    struct Binding
    {
        QString schema;
        QString table;
        QString filter;
        InsertListener listener;
    };

    RealtimeChannel(RealtimeClient &client, QString name);
    void join();
    void rejoinLater();
    void setStatus(Status status);
    void handle(const QString &event, const QJsonObject &payload, const QString &ref);

    RealtimeClient &m_client;
    QString m_name;
    std::vector<Binding> m_bindings;
    Status m_status = Status::Closed;
    bool m_wanted = false;
    QString m_joinRef;
    int m_rejoinTries = 0;
    ClockTimer m_rejoinTimer;
};

// The realtime socket (Phoenix channels over a WebSocket): one connection for all channels, a
// heartbeat every 30 seconds, and a reconnection with growing pauses when the socket drops or a
// heartbeat goes unanswered.
class RealtimeClient final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 heartbeatIntervalMs = 30'000;
    // Pauses before reconnection attempts 1, 2, 3, 4 and every later one.
    static qint64 reconnectDelayMs(int attempt);

    // `socketUrl`: ws(s)://<project>/realtime/v1/websocket. `accessToken` gives the bearer for a
    // join: the user's token, or the anonymous key.
    RealtimeClient(QUrl socketUrl, QString anonKey, std::function<QString()> accessToken);
    ~RealtimeClient() override;
    Q_DISABLE_COPY_MOVE(RealtimeClient)

    // The channel of that name, made on first use; it belongs to this client.
    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> channels() const;

    bool isConnected() const;
    // A heartbeat was sent and its answer has not come yet.
    bool isAwaitingHeartbeat() const { return !m_pendingHeartbeatRef.isEmpty(); }
    // Hands a refreshed token to the joined channels.
    void setAccessToken(const QString &token);
    void disconnectSocket();

signals:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;
    void ensureConnected();
    void onConnected();
    void onDropped();
    void onTextMessage(const QString &text);
    void sendHeartbeat();
    QString push(
        const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef = {});
    QString accessToken() const { return m_accessToken(); }
    // The socket is made on the first connection: making one loads the TLS stack, which the
    // program's start-up does not need.
    QWebSocket &socket();
    QAbstractSocket::SocketState socketState() const;

    QUrl m_socketUrl;
    QString m_anonKey;
    std::function<QString()> m_accessToken;
    std::unique_ptr<QWebSocket> m_socket;
    ClockTimer m_heartbeatTimer;
    ClockTimer m_reconnectTimer;
    QString m_pendingHeartbeatRef;
    int m_reconnectTries = 0;
    quint64 m_nextRef = 0;
    bool m_closing = false;
    std::vector<std::unique_ptr<RealtimeChannel>> m_channels;
};
