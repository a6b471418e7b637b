#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class FakeAuth;
class QWebSocket;

// The fake's realtime socket: Phoenix channel messages, joins with postgres_changes subscriptions
// (table, event and an optional "column=op.value" filter), heartbeats, and change pushes.
class FakeRealtime final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeRealtime)
public:
    FakeRealtime(FakeAuth &auth, QString anonKey, QObject *parent = nullptr);
    ~FakeRealtime() override;

    void attach(QWebSocket *socket);
    // Sends a change to every subscription whose table, event and filter match it.
    void push(
        const QString &table, const QString &type, const QJsonObject &record, const QJsonObject &oldRecord);

    int connectionCount() const;
    QStringList joinedTopics() const;
    QList<QJsonObject> messages() const { return m_messages; }

private:
    struct Binding
    {
        int id = 0;
        QString event;
        QString schema;
        QString table;
        QString filter;
    };
    struct Channel
    {
        QString topic;
        QString joinRef;
        QList<Binding> bindings;
    };
    struct Connection
    {
        QPointer<QWebSocket> socket;
        QList<Channel> channels;
    };

    void onMessage(Connection &connection, const QString &text);
    void reply(Connection &connection, const QJsonObject &message, const QString &status,
        const QJsonObject &response);
    static void send(Connection &connection, const QJsonObject &message);

    FakeAuth &m_auth;
    QString m_anonKey;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<QJsonObject> m_messages;
    int m_nextBindingId = 1;
};
