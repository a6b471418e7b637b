#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class FakeHttpConnection;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// One HTTP request on a connection, answered at most once (now, later, or never).
class FakeExchange final
{
public:
    QString method;
    QByteArray target; // "/rest/v1/students?select=*", as sent
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case
    QByteArray body;
    bool isWebSocketUpgrade = false;

    void respond(int status, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
        bool hasBody = true);
    // Closes the connection without an answer.
    void drop();
    // Hands the connection to the realtime socket server (an upgrade request only).
    void upgrade();
    bool isOpen() const;

private:
    friend class FakeHttpConnection;
    QPointer<FakeHttpConnection> m_connection;
    bool m_done = false;
};

// A small HTTP/1.1 server (keep-alive, Content-Length and chunked bodies) on 127.0.0.1, enough for
// QNetworkAccessManager; WebSocket upgrades are handed to a QWebSocketServer on the same port.
class FakeHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeHttpServer)
public:
    using Handler = std::function<void(std::shared_ptr<FakeExchange>)>;

    explicit FakeHttpServer(Handler handler, QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Listens on `port` (0: a free one); gives the port, or 0 on failure.
    quint16 listen(quint16 port);
    // Stops listening and closes every connection, WebSockets included.
    void close();

signals:
    void webSocketConnected(QWebSocket *socket);

private:
    friend class FakeHttpConnection;
    friend class FakeExchange;
    void onNewConnection();
    void upgrade(QTcpSocket *socket);

    Handler m_handler;
    QTcpServer *m_server;
    QWebSocketServer *m_webSockets;
    QList<QPointer<FakeHttpConnection>> m_connections;
    QList<QPointer<QWebSocket>> m_sockets;
};
