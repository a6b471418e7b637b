/*
 * Speaks the server side of Phoenix-style channels over WebSockets and fans table changes out to
 * subscribers. attach registers a socket, onMessage turns its joins into channels with numbered
 * bindings, and push later walks those bindings to decide who hears of a change. Replies and
 * pushes both leave through send. The connection list and the binding counter are shared by all
 * sockets, and a client receives changes only after a join has been accepted.
 */
#include "support/fake_realtime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

#include "platform/clock.h"
#include "support/fake_auth.h"
#include "support/fake_query.h"

namespace {

// Reads a subscription filter as a column condition: "id=eq.5" splits at the first "=" into column
// "id" and condition "eq.5". An unknown result counts as no match, hence the comparison with an
// explicit true.
bool filterMatches(const QString &filter, const QJsonObject &row)
{
    if (filter.isEmpty())
        return true;
    const qsizetype equals = filter.indexOf('=');
    // Covers both a text without "=" (-1) and one with no column before it (0).
    if (equals <= 0)
        return false;
    try {
        return FakeQuery::evaluate(
                   FakeQuery::parseCondition(filter.left(equals), filter.mid(equals + 1)), row)
            == std::optional<bool>(true);
    } catch (const FakeQuery::Error &) {
        // A condition the parser refuses matches nothing, so one bad subscription does not make
        // push throw before it reaches the others.
        return false;
    }
}

// Derives the column types from the row's JSON values, not from a declared schema; a null
// therefore comes out as "text", like a string.
QJsonArray columnsOf(const QJsonObject &row)
{
    QJsonArray columns;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString type = it.value().isDouble()          ? QStringLiteral("numeric")
            : it.value().isBool()                           ? QStringLiteral("bool")
            : it.value().isObject() || it.value().isArray() ? QStringLiteral("jsonb")
                                                            : QStringLiteral("text");
        columns.append(QJsonObject { { "name", it.key() }, { "type", type } });
    }
    return columns;
}

} // namespace

FakeRealtime::FakeRealtime(FakeAuth &auth, QString anonKey, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_anonKey(std::move(anonKey))
{
}

FakeRealtime::~FakeRealtime() = default;

// The socket is held by QPointer and not owned here. Both handlers capture a raw Connection
// pointer, which is valid only while its entry stays in m_connections; the disconnect handler
// takes that entry out.
void FakeRealtime::attach(QWebSocket *socket)
{
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    m_connections.append(connection);
    Connection *raw = connection.get();
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, raw](const QString &text) { onMessage(*raw, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, raw] {
        m_connections.removeIf([raw](const std::shared_ptr<Connection> &c) { return c.get() == raw; });
    });
}

void FakeRealtime::push(
    const QString &table, const QString &type, const QJsonObject &record, const QJsonObject &oldRecord)
{
    // A deleted row has no new version, so filters and column types are taken from the old one.
    const QJsonObject &subject = type == QLatin1String("DELETE") ? oldRecord : record;
    // The copy shares ownership of the connections, so the loop stays valid if a disconnect
    // removes an entry from m_connections meanwhile.
    const auto connections = m_connections;
    for (const auto &connection : connections) {
        for (const Channel &channel : std::as_const(connection->channels)) {
            // A channel gets one message however many of its bindings match: if bindings 3 and 4
            // both fit, the client sees a single push with ids [3, 4].
            QJsonArray ids;
            for (const Binding &binding : channel.bindings) {
                const bool tableMatches = binding.table == table || binding.table == QLatin1String("*");
                const bool eventMatches = binding.event == type || binding.event == QLatin1String("*");
                const bool schemaMatches = binding.schema.isEmpty()
                    || binding.schema == QLatin1String("public") || binding.schema == QLatin1String("*");
                if (tableMatches && eventMatches && schemaMatches && filterMatches(binding.filter, subject))
                    ids.append(binding.id);
            }
            if (ids.isEmpty())
                continue;
            QJsonObject data { { "schema", "public" }, { "table", table },
                { "commit_timestamp", Clock::instance().now().toUTC().toString(Qt::ISODateWithMs) },
                { "type", type }, { "columns", columnsOf(subject) }, { "errors", QJsonValue::Null } };
            // An INSERT carries just the new row, a DELETE just the old one, an UPDATE both.
            if (type != QLatin1String("DELETE"))
                data.insert(QStringLiteral("record"), record);
            if (type != QLatin1String("INSERT"))
                data.insert(QStringLiteral("old_record"), oldRecord);
            send(*connection,
                QJsonObject { { "topic", channel.topic }, { "event", "postgres_changes" },
                    { "payload", QJsonObject { { "ids", ids }, { "data", data } } },
                    { "ref", QJsonValue::Null } });
        }
    }
}

int FakeRealtime::connectionCount() const
{
    int count = 0;
    // The QPointer is null once the socket is destroyed, and a socket that is still closing is not
    // counted either.
    for (const auto &connection : m_connections)
        count += connection->socket && connection->socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return count;
}

QStringList FakeRealtime::joinedTopics() const
{
    QStringList topics;
    for (const auto &connection : m_connections) {
        for (const Channel &channel : connection->channels)
            topics << channel.topic;
    }
    return topics;
}

void FakeRealtime::onMessage(Connection &connection, const QString &text)
{
    // Text that is not a JSON object parses to an empty one; it is still recorded and falls
    // through to the final "ok" reply.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    m_messages.append(message);
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();

    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        reply(connection, message, QStringLiteral("ok"), {});
        return;
    }
    if (event == QLatin1String("phx_join")) {
        const QString token = payload.value(QStringLiteral("access_token")).toString();
        // A missing token or the anonymous key joins without asking m_auth. Any other token must
        // be Valid, and a refused join leaves earlier channels as they were.
        if (!token.isEmpty() && token != m_anonKey) {
            const FakeAuth::TokenState state = m_auth.tokenState(token);
            if (state != FakeAuth::TokenState::Valid) {
                reply(connection, message, QStringLiteral("error"),
                    QJsonObject { { "reason",
                        state == FakeAuth::TokenState::Expired ? QStringLiteral("Token has expired")
                                                               : QStringLiteral("Invalid JWT") } });
                return;
            }
        }
        Channel channel;
        channel.topic = topic;
        channel.joinRef = message.value(QStringLiteral("join_ref")).toString();
        QJsonArray accepted;
        const QJsonObject config = payload.value(QStringLiteral("config")).toObject();
        const QJsonArray wanted = config.value(QStringLiteral("postgres_changes")).toArray();
        for (const QJsonValue &value : wanted) {
            const QJsonObject change = value.toObject();
            // Ids come from one counter for all connections, so they are not reused when a client
            // joins again. The reply echoes the requested change with its id added, which lets the
            // client tie later pushes to its subscriptions.
            const Binding binding { m_nextBindingId++, change.value(QStringLiteral("event")).toString(),
                change.value(QStringLiteral("schema")).toString(),
                change.value(QStringLiteral("table")).toString(),
                change.value(QStringLiteral("filter")).toString() };
            channel.bindings.append(binding);
            QJsonObject answer = change;
            answer.insert(QStringLiteral("id"), binding.id);
            accepted.append(answer);
        }
        // Joining a topic again replaces its channel; keeping the old one would deliver each
        // matching change twice.
        connection.channels.removeIf([&](const Channel &c) { return c.topic == topic; });
        connection.channels.append(channel);
        reply(connection, message, QStringLiteral("ok"), QJsonObject { { "postgres_changes", accepted } });
        // Sent after the join reply, and only when changes were asked for. The channel name is the
        // topic after its first colon: "realtime:courses" gives "courses".
        if (!wanted.isEmpty()) {
            send(connection,
                QJsonObject { { "topic", topic }, { "event", "system" },
                    { "payload",
                        QJsonObject { { "channel", topic.section(':', 1) },
                            { "extension", "postgres_changes" }, { "message", "Subscribed to PostgreSQL" },
                            { "status", "ok" } } },
                    { "ref", QJsonValue::Null } });
        }
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        connection.channels.removeIf([&](const Channel &c) { return c.topic == topic; });
        reply(connection, message, QStringLiteral("ok"), {});
        return;
    }
    // Gets no reply and changes no channel, but the message has already been recorded for
    // messages().
    if (event == QLatin1String("access_token"))
        return;
    // Other events are acknowledged too, so a client waiting on its ref gets an answer.
    reply(connection, message, QStringLiteral("ok"), {});
}

void FakeRealtime::reply(
    Connection &connection, const QJsonObject &message, const QString &status, const QJsonObject &response)
{
    QJsonObject answer { { "topic", message.value(QStringLiteral("topic")) }, { "event", "phx_reply" },
        { "payload", QJsonObject { { "status", status }, { "response", response } } },
        { "ref", message.value(QStringLiteral("ref")) } };
    // The ref pairs the answer with its request; join_ref is echoed only if the client sent one.
    if (message.contains(QStringLiteral("join_ref")))
        answer.insert(QStringLiteral("join_ref"), message.value(QStringLiteral("join_ref")));
    send(connection, answer);
}

void FakeRealtime::send(Connection &connection, const QJsonObject &message)
{
    if (connection.socket)
        connection.socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}
