/*
 * Keeps one Phoenix WebSocket open for a set of channels and hands inserted rows to their
 * listeners. A channel remembers that it is wanted from subscribe() to unsubscribe();
 * onConnected() joins the wanted ones, so a reconnection restores them without help from the
 * caller. Outgoing messages pass through push(), whose reference number ties a reply to its
 * request. Incoming text goes from onTextMessage() to the channel with the same topic, and its
 * handle() changes the status or calls listeners. Failures are retried on two levels: a refused
 * join by the channel, a lost socket by the client.
 */
#include "core/supabase/realtime_client.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

const QString kPhoenixTopic = QStringLiteral("phoenix");

// Brings a reference to the string form push() gives out, whether it arrives as the string "7" or
// the number 7. Anything else gives an empty string.
QString refText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return {};
}

} // namespace

RealtimeChannel::RealtimeChannel(RealtimeClient &client, QString name)
    : m_client(client)
    , m_name(std::move(name))
{
    connect(&m_rejoinTimer, &ClockTimer::timeout, this, [this] {
        // Both conditions are checked when the timer fires, as they may have changed since it
        // started. If the socket is down, nothing is lost: onConnected() joins the channel later.
        if (m_wanted && m_client.isConnected())
            join();
    });
}

RealtimeChannel::~RealtimeChannel() = default;

RealtimeChannel &RealtimeChannel::onInsert(
    QString schema, QString table, QString filter, InsertListener listener)
{
    // Bindings are sent to the server only by join(), so one added to a joined channel is not
    // announced until the next join.
    m_bindings.push_back(
        Binding { std::move(schema), std::move(table), std::move(filter), std::move(listener) });
    return *this;
}

void RealtimeChannel::subscribe()
{
    if (m_wanted)
        return;
    m_wanted = true;
    m_rejoinTries = 0;
    // Without an open socket the join is left to onConnected(), which also covers a connection
    // that is still being set up.
    if (m_client.isConnected())
        join();
    else
        m_client.ensureConnected();
}

void RealtimeChannel::unsubscribe()
{
    if (!m_wanted)
        return;
    // Cleared first, so that a phx_close answering the leave message does not make handle()
    // schedule a new join.
    m_wanted = false;
    m_rejoinTimer.stop();
    if (m_client.isConnected() && m_status == Status::Joined)
        m_client.push(topic(), QStringLiteral("phx_leave"), {}, m_joinRef);
    // Cleared only after the leave message has used it. A late reply to an earlier join then no
    // longer matches.
    m_joinRef.clear();
    setStatus(Status::Closed);
}

void RealtimeChannel::join()
{
    QJsonArray changes;
    for (const Binding &binding : m_bindings) {
        QJsonObject change { { QStringLiteral("event"), QStringLiteral("INSERT") },
            { QStringLiteral("schema"), binding.schema }, { QStringLiteral("table"), binding.table } };
        // The filter key is left out when empty, which asks for every inserted row of the table.
        if (!binding.filter.isEmpty())
            change.insert(QStringLiteral("filter"), binding.filter);
        changes.append(change);
    }
    const QJsonObject config {
        { QStringLiteral("broadcast"),
            QJsonObject { { QStringLiteral("ack"), false }, { QStringLiteral("self"), false } } },
        { QStringLiteral("presence"), QJsonObject { { QStringLiteral("key"), QString() } } },
        { QStringLiteral("postgres_changes"), changes },
    };
    // The token is fetched for each join, so a rejoin after a long break carries the current one.
    const QJsonObject payload { { QStringLiteral("config"), config },
        { QStringLiteral("access_token"), m_client.accessToken() } };
    setStatus(Status::Joining);
    // The reference is kept because the server's reply repeats it; handle() accepts no other reply
    // as the answer to this join.
    m_joinRef = m_client.push(topic(), QStringLiteral("phx_join"), payload);
}

void RealtimeChannel::rejoinLater()
{
    setStatus(Status::Errored);
    if (!m_wanted)
        return;
    // Counted before the delay is looked up, so the first failure waits 1 second, the second 2 and
    // the third 5. A successful join sets the count back to zero.
    ++m_rejoinTries;
    m_rejoinTimer.start(RealtimeClient::reconnectDelayMs(m_rejoinTries), false);
}

void RealtimeChannel::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void RealtimeChannel::handle(const QString &event, const QJsonObject &payload, const QString &ref)
{
    if (event == QLatin1String("phx_reply")) {
        // Replies to other pushes, such as access_token, and to superseded joins arrive here too.
        // Only the answer to the latest join, while it is pending, may change the status.
        if (ref.isEmpty() || ref != m_joinRef || m_status != Status::Joining)
            return;
        if (payload.value(QStringLiteral("status")).toString() == QLatin1String("ok")) {
            m_rejoinTries = 0;
            setStatus(Status::Joined);
        } else {
            rejoinLater();
        }
        return;
    }
    if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        if (m_wanted && m_status != Status::Closed)
            rejoinLater();
        return;
    }
    if (event != QLatin1String("postgres_changes") || m_status != Status::Joined)
        return;
    const QJsonObject data = payload.value(QStringLiteral("data")).toObject();
    // Takes the "type" field and falls back to "eventType" when it is missing or not a string.
    const QString type
        = data.value(QStringLiteral("type")).toString(data.value(QStringLiteral("eventType")).toString());
    if (type != QLatin1String("INSERT"))
        return;
    const QJsonObject record = data.value(QStringLiteral("record")).toObject();
    const QString schema = data.value(QStringLiteral("schema")).toString();
    const QString table = data.value(QStringLiteral("table")).toString();
    // Several bindings may name the same table; each one with a listener gets the record, in the
    // order they were added.
    for (const Binding &binding : m_bindings) {
        if (binding.schema == schema && binding.table == table && binding.listener)
            binding.listener(record);
    }
}

// Serves both the client's reconnections and the channels' rejoins. The attempt number counts from
// 1 and is clamped to the table: 0 gives 1 second, 3 gives 5 seconds, and 9 is treated as 4 and
// gives 10 seconds.
qint64 RealtimeClient::reconnectDelayMs(int attempt)
{
    static constexpr qint64 delays[] = { 1'000, 2'000, 5'000, 10'000 };
    const int index = std::clamp(attempt, 1, int(std::size(delays))) - 1;
    return delays[index];
}

RealtimeClient::RealtimeClient(QUrl socketUrl, QString anonKey, std::function<QString()> accessToken)
    : m_socketUrl(std::move(socketUrl))
    , m_anonKey(std::move(anonKey))
    , m_accessToken(std::move(accessToken))
{
    // accessToken() calls this function without testing it, so an empty one is replaced by one
    // that returns the anonymous key.
    if (!m_accessToken) {
        m_accessToken = [key = m_anonKey] { return key; };
    }
    connect(&m_heartbeatTimer, &ClockTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnectTimer, &ClockTimer::timeout, this, &RealtimeClient::ensureConnected);
}

RealtimeClient::~RealtimeClient()
{
    m_closing = true;
    if (m_socket) {
        // Signals are cut before the abort; otherwise the abort could call onDropped() on an
        // object that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QWebSocket &RealtimeClient::socket()
{
    if (m_socket)
        return *m_socket;
    m_socket = std::make_unique<QWebSocket>();
    connect(m_socket.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket.get(), &QWebSocket::disconnected, this, &RealtimeClient::onDropped);
    connect(m_socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            // A connection attempt that fails is handled as a drop as well. If the disconnected
            // signal also arrives, onDropped() finds the reconnect timer running and does not
            // count a second attempt.
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                onDropped();
        });
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    return *m_socket;
}

QAbstractSocket::SocketState RealtimeClient::socketState() const
{
    return m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState;
}

RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    for (const auto &existing : m_channels) {
        if (existing->name() == name)
            return existing.get();
    }
    // The constructor is private, out of reach of std::make_unique, hence the plain new. Holding
    // channels by pointer keeps the returned address valid when the vector grows.
    m_channels.push_back(std::unique_ptr<RealtimeChannel>(new RealtimeChannel(*this, name)));
    return m_channels.back().get();
}

void RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    // Only addresses are compared, so a pointer that is not in the list is ignored without being
    // read. After a removal the caller's pointer is dangling.
    auto it = std::find_if(m_channels.begin(), m_channels.end(),
        [channel](const auto &candidate) { return candidate.get() == channel; });
    if (it == m_channels.end())
        return;
    (*it)->unsubscribe();
    m_channels.erase(it);
}

QList<RealtimeChannel *> RealtimeClient::channels() const
{
    QList<RealtimeChannel *> list;
    for (const auto &channel : m_channels)
        list << channel.get();
    return list;
}

bool RealtimeClient::isConnected() const
{
    return socketState() == QAbstractSocket::ConnectedState;
}

// The token is not stored. Channels that are not joined get theirs from the token function at
// their next join.
void RealtimeClient::setAccessToken(const QString &token)
{
    if (!isConnected())
        return;
    for (const auto &channel : m_channels) {
        if (channel->status() == RealtimeChannel::Status::Joined)
            push(channel->topic(), QStringLiteral("access_token"),
                { { QStringLiteral("access_token"), token } }, channel->m_joinRef);
    }
}

void RealtimeClient::disconnectSocket()
{
    // Set before the socket closes, so onDropped() does not plan a reconnection. It stays set
    // until ensureConnected() runs again, for instance through a new subscribe().
    m_closing = true;
    m_reconnectTimer.stop();
    m_heartbeatTimer.stop();
    if (m_socket)
        m_socket->close();
}

void RealtimeClient::ensureConnected()
{
    if (socketState() != QAbstractSocket::UnconnectedState)
        return;
    m_closing = false;
    QUrl url = m_socketUrl;
    // The key is percent-encoded so that characters such as + or & survive in the query. Version
    // 1.0.0 of the Phoenix protocol sends messages as JSON objects, the form onTextMessage() and
    // push() work with.
    url.setQuery(QStringLiteral("apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(m_anonKey))
            + QStringLiteral("&vsn=1.0.0"),
        QUrl::StrictMode);
    socket().open(url);
}

void RealtimeClient::onConnected()
{
    m_reconnectTries = 0;
    m_reconnectTimer.stop();
    m_pendingHeartbeatRef.clear();
    m_heartbeatTimer.start(heartbeatIntervalMs, true);
    for (const auto &channel : m_channels) {
        if (channel->m_wanted)
            channel->join();
    }
    emit connected();
}

void RealtimeClient::onDropped()
{
    m_heartbeatTimer.stop();
    m_pendingHeartbeatRef.clear();
    for (const auto &channel : m_channels) {
        // A rejoin is pointless without a socket; onConnected() joins the wanted channels instead.
        channel->m_rejoinTimer.stop();
        if (channel->m_wanted)
            channel->setStatus(RealtimeChannel::Status::Errored);
    }
    if (m_closing || m_reconnectTimer.isActive())
        return;
    emit disconnected();
    // With no wanted channel the socket stays down until the next subscribe().
    const bool anyWanted = std::any_of(
        m_channels.begin(), m_channels.end(), [](const auto &channel) { return channel->m_wanted; });
    if (!anyWanted)
        return;
    ++m_reconnectTries;
    m_reconnectTimer.start(reconnectDelayMs(m_reconnectTries), false);
}

void RealtimeClient::onTextMessage(const QString &text)
{
    // Text that is not a JSON object yields an empty topic, which matches no channel, so it is
    // dropped silently.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value(QStringLiteral("topic")).toString();
    const QString event = message.value(QStringLiteral("event")).toString();
    const QJsonObject payload = message.value(QStringLiteral("payload")).toObject();
    const QString ref = refText(message.value(QStringLiteral("ref")));
    if (topic == kPhoenixTopic) {
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeatRef)
            m_pendingHeartbeatRef.clear();
        return;
    }
    for (const auto &channel : m_channels) {
        if (channel->topic() == topic) {
            channel->handle(event, payload, ref);
            // Leaving the loop at once matters: a listener may have created a channel, which can
            // move the vector's storage.
            return;
        }
    }
}

void RealtimeClient::sendHeartbeat()
{
    if (!isConnected())
        return;
    // Each heartbeat has one interval to be answered: one sent at 30 seconds and still open at 60
    // ends the connection, and onDropped() then plans the next.
    if (!m_pendingHeartbeatRef.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket says not.
        m_pendingHeartbeatRef.clear();
        socket().abort();
        return;
    }
    m_pendingHeartbeatRef = push(kPhoenixTopic, QStringLiteral("heartbeat"), {});
}

QString RealtimeClient::push(
    const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef)
{
    // The counter runs on across reconnections, so a reference is not reused and an old reply
    // cannot pass for a new one.
    const QString ref = QString::number(++m_nextRef);
    QJsonObject message { { QStringLiteral("topic"), topic }, { QStringLiteral("event"), event },
        { QStringLiteral("payload"), payload }, { QStringLiteral("ref"), ref } };
    // A join is its own join reference; later messages on the channel repeat it to name the join
    // they belong to. Heartbeats carry none.
    if (event == QLatin1String("phx_join"))
        message.insert(QStringLiteral("join_ref"), ref);
    else if (!joinRef.isEmpty())
        message.insert(QStringLiteral("join_ref"), joinRef);
    socket().sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    return ref;
}
