#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A server on 127.0.0.1 that the test writes the answer of by hand, a piece at a time: headers
// with or without a length, parts of the body, or nothing at all.
class HandWrittenServer final
{
public:
    HandWrittenServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_socket = socket;
                QObject::connect(
                    socket, &QTcpSocket::readyRead, [this, socket] { m_request += socket->readAll(); });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/kestrova-1.0.13.zip")) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }
    bool hasRequest() const { return m_request.contains("\r\n\r\n"); }
    void write(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        m_socket->flush();
    }
    void close() { m_socket->disconnectFromHost(); }
    // Whether the client has closed its connection.
    bool clientClosed() const { return !m_socket || m_socket->state() == QAbstractSocket::UnconnectedState; }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_request;
};
