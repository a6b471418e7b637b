/*
 * Accepts local TCP connections, turns the bytes of each into requests and passes them to one
 * handler, which may answer at once or keep the shared exchange and answer later. An answer
 * travels back from the exchange through its connection object to the socket, and only then is the
 * next request on that connection parsed. A WebSocket handshake leaves this path: its socket goes
 * with its bytes unread to the WebSocket server, which announces the finished socket through a
 * signal. Exchanges and the server hold connections through guarded pointers, since a connection
 * deletes itself once its socket is gone.
 */
#include "support/fake_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// An unlisted status still gets a word, so the status line stays well formed.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Compares exactly, so `name` must be in lower case, as parseHead() stores the names. The first
// match wins, and an absent header gives an empty value.
QByteArray headerValue(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace

// A connection reads one request at a time: QNetworkAccessManager does not pipeline, so the next
// request waits until the current one is answered. Until the first request's head is complete the
// bytes are only peeked at, so that an upgrade can hand the untouched stream to the WebSocket server.
class FakeHttpConnection final : public QObject
{
public:
    FakeHttpConnection(FakeHttpServer &server, QTcpSocket *socket)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket)
    {
        // The socket belongs to the connection and the connection to the server, so deleting
        // either end of that chain takes the socket along. upgrade() has to undo this.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &FakeHttpConnection::finish);
    }

    void respond(int status, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body,
        bool hasBody, bool closeAfter)
    {
        if (!m_socket)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
        bool hasType = false;
        for (const auto &[key, value] : headers) {
            out += key + ": " + value + "\r\n";
            hasType = hasType || key.compare("content-type", Qt::CaseInsensitive) == 0;
        }
        // 204 and 304 carry neither a length nor a body. Any other answer without a body states
        // length 0, so that a client keeping the connection open knows where it ends.
        if (status != 204 && status != 304) {
            if (!hasType && hasBody)
                out += "Content-Type: application/json; charset=utf-8\r\n";
            out += "Content-Length: " + QByteArray::number(hasBody ? body.size() : 0) + "\r\n";
        }
        if (closeAfter)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (hasBody && status != 204 && status != 304)
            out += body;
        m_socket->write(out);
        m_busy = false;
        if (closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        // Queued, because the handler may answer while dispatch() is still on the stack. The next
        // parse starts from the event loop, and picks up bytes that arrived while this request was
        // busy.
        QMetaObject::invokeMethod(this, &FakeHttpConnection::parse, Qt::QueuedConnection);
    }

    void drop()
    {
        if (m_socket)
            m_socket->abort();
        finish();
    }

    void upgrade()
    {
        if (!m_socket)
            return;
        QTcpSocket *socket = m_socket;
        // From here the socket's signals must not reach this object: its readyRead would read
        // bytes meant for the WebSocket server.
        socket->disconnect(this);
        m_socket = nullptr;
        // Without this, the deferred deletion of the connection would destroy the socket just
        // handed over.
        socket->setParent(nullptr);
        m_server.upgrade(socket);
        deleteLater();
    }

    void close()
    {
        if (m_socket)
            m_socket->abort();
        finish();
    }

    bool isOpen() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

private:
    void onReadyRead()
    {
        if (m_peeking) {
            const QByteArray seen = m_socket->peek(m_socket->bytesAvailable());
            const qsizetype headEnd = seen.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            m_peeking = false;
            // Parsed here only to look for an upgrade. For an ordinary request this exchange is
            // discarded, and parse() builds it again from the buffer.
            auto exchange = parseHead(seen.left(headEnd));
            if (!exchange)
                return;
            if (headerValue(exchange->headers, "upgrade").toLower() == "websocket") {
                // The handshake stays unread in the socket: the WebSocket server reads it itself.
                exchange->isWebSocketUpgrade = true;
                m_holdingUpgrade = true;
                dispatch(exchange);
                return;
            }
        }
        // While the handler decides on an upgrade, later bytes must also stay in the socket.
        if (m_holdingUpgrade)
            return;
        m_buffer += m_socket->readAll();
        parse();
    }

    // Expects the head without its closing empty line. A request line with fewer than two parts
    // drops the connection and gives null, after which the caller must stop. Trimming removes the
    // '\r' left by the split; "Content-Type: text/plain" becomes "content-type" and "text/plain".
    std::shared_ptr<FakeExchange> parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 2) {
            drop();
            return nullptr;
        }
        auto exchange = std::make_shared<FakeExchange>();
        exchange->method = QString::fromLatin1(requestLine[0]);
        exchange->target = requestLine[1];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            exchange->headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
        }
        return exchange;
    }

    void dispatch(const std::shared_ptr<FakeExchange> &exchange)
    {
        exchange->m_connection = this;
        // Set before the handler runs, since an immediate answer clears it again.
        m_busy = true;
        m_closeAfter = headerValue(exchange->headers, "connection").toLower() == "close";
        m_server.m_handler(exchange);
    }

    // Takes one whole request from the buffer. Until it is complete nothing is removed, so each
    // return for missing bytes simply means starting over from the head when more arrive.
    void parse()
    {
        if (m_busy || !m_socket)
            return;
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        auto exchange = parseHead(m_buffer.left(headEnd));
        if (!exchange)
            return;
        qsizetype consumed = headEnd + 4;
        if (headerValue(exchange->headers, "transfer-encoding").toLower().contains("chunked")) {
            QByteArray body;
            qsizetype at = consumed;
            while (true) {
                const qsizetype lineEnd = m_buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return;
                bool ok = false;
                // Chunk sizes are hexadecimal, and anything after ';' is ignored: "1a;x" means 26
                // bytes.
                const qsizetype size
                    = m_buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    drop();
                    return;
                }
                if (size == 0) {
                    // No trailers from our clients: the last chunk is followed by an empty line.
                    if (m_buffer.size() < lineEnd + 4)
                        return;
                    consumed = lineEnd + 4;
                    break;
                }
                // The chunk's data and its closing line break must both be there. For
                // "5\r\nhello\r\n0\r\n\r\n" with `at` 0, lineEnd is 1, so 10 bytes are needed, the
                // data starts at 3 and the next size line at 10.
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return;
                body += m_buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            exchange->body = body;
        } else {
            // A missing header converts to 0, which gives an empty body.
            const qsizetype length = headerValue(exchange->headers, "content-length").toLongLong();
            if (m_buffer.size() < consumed + length)
                return;
            exchange->body = m_buffer.mid(consumed, length);
            consumed += length;
        }
        // Removed before dispatching, so that a later parse begins at the next request.
        m_buffer.remove(0, consumed);
        dispatch(exchange);
    }

    // Reached from the socket's disconnected signal and also directly after an abort, which may
    // already have raised that signal; the flag makes the second call harmless. Deletion is
    // deferred because the socket may still be emitting.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_socket = nullptr;
        deleteLater();
    }

public:
    bool m_closeAfter = false;

private:
    FakeHttpServer &m_server;
    QTcpSocket *m_socket;
    // Bytes read from the socket but not yet taken by a complete request.
    QByteArray m_buffer;
    bool m_peeking = true;
    // Stays set once an upgrade request is seen, so this connection never goes back to ordinary
    // requests.
    bool m_holdingUpgrade = false;
    bool m_busy = false;
    bool m_finished = false;
};

void FakeExchange::respond(
    int status, const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool hasBody)
{
    if (m_done)
        return;
    // Marked even when the connection has gone: the answer is then lost quietly, and later calls
    // do nothing.
    m_done = true;
    if (m_connection)
        m_connection->respond(
            status, headers, body, hasBody, m_connection->m_closeAfter || isWebSocketUpgrade);
}

void FakeExchange::drop()
{
    if (m_done)
        return;
    m_done = true;
    if (m_connection)
        m_connection->drop();
}

void FakeExchange::upgrade()
{
    if (m_done)
        return;
    m_done = true;
    if (m_connection)
        m_connection->upgrade();
}

// Also false once the exchange has been answered, even if the connection itself lives on.
bool FakeExchange::isOpen() const
{
    return !m_done && m_connection && m_connection->isOpen();
}

FakeHttpServer::FakeHttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
    , m_webSockets(
          new QWebSocketServer(QStringLiteral("fake-realtime"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // The WebSocket server never listens itself; its connections come from upgrade(). The sockets
    // are kept in a list so that close() can end them too.
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
            socket->setParent(this);
            m_sockets.append(socket);
            emit webSocketConnected(socket);
        }
    });
}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

// With port 0 the system picks the port, so the real one is read back after listening.
quint16 FakeHttpServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return 0;
    return m_server->serverPort();
}

void FakeHttpServer::close()
{
    m_server->close();
    for (const auto &connection : std::as_const(m_connections)) {
        if (connection)
            connection->close();
    }
    m_connections.clear();
    for (const auto &socket : std::as_const(m_sockets)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_sockets.clear();
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new FakeHttpConnection(*this, socket);
        // Entries turn null when a connection deletes itself; clearing them here keeps the list
        // from growing with ended connections.
        m_connections.removeIf([](const QPointer<FakeHttpConnection> &c) { return c.isNull(); });
        m_connections.append(connection);
    }
}

void FakeHttpServer::upgrade(QTcpSocket *socket)
{
    m_webSockets->handleConnection(socket);
}
