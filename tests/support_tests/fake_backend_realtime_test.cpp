/*
 * Checks the fake backend's realtime socket with a real WebSocket client: joining channels,
 * heartbeats, pushed inserts, refusals and closing. Messages go into an inbox as they arrive and
 * are read one at a time in order of arrival, so each test has to take every message it expects,
 * even one it has no use for. Waiting runs the event loop, because the fake and the client share
 * the test's thread and neither would progress otherwise.
 */
#include "support/fake_backend.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/clock.h"
#include "support_tests/raw_http.h"

namespace {

// Runs the event loop until `done` holds or `ms` of real time passed (tests only). QCoro's signal
// awaiter is not used here: it resumes through a queued call, and a signal that fires twice in one
// pass of the loop (two frames in one read) calls into a coroutine frame that is already gone.
bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Spares the loop when the condition already holds, as when a message is waiting in the inbox.
    if (done())
        return true;
    // Polling every 5 ms needs no signal for the condition, so any state can be waited for.
    poll.start(5);
    deadline.start(ms);
    loop.exec();
    // Asked again after the loop, so a condition that came true just as the deadline fired still
    // counts.
    return done();
}

// A client socket that keeps every message it receives, so none is lost between two waits.
class RealtimeClient final
{
public:
    // A null key, the default, means the fake's own anon key; any other text is sent as given, so
    // a test can present a wrong one. The fake's http address is turned into ws on the same host
    // and port.
    explicit RealtimeClient(const FakeBackend &fake, const QString &apiKey = {})
        : m_url(QString(fake.url()).replace("http://", "ws://")
            + "/realtime/v1/websocket?apikey=" + (apiKey.isNull() ? fake.anonKey() : apiKey) + "&vsn=1.0.0")
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
            [this](const QString &text) { m_inbox.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
    }

    bool open()
    {
        m_socket.open(QUrl(m_url));
        // open() only starts the connection. Waiting for either end state lets a refused
        // connection return false at once instead of after the full three seconds.
        waitUntil([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState
                || m_socket.state() == QAbstractSocket::UnconnectedState;
        });
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    void send(const QJsonObject &message)
    {
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // Takes the oldest message out of the inbox. With none before the deadline it throws, which
    // GoogleTest reports as a failure of the running test, so callers need no check.
    QJsonObject next()
    {
        if (!waitUntil([this] { return !m_inbox.isEmpty(); }))
            throw std::runtime_error("no realtime message came before the deadline");
        return m_inbox.takeFirst();
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Returns the next message as the reply to the join, so the inbox must be empty before the
    // call; an older message would be taken for the reply. One `ref` serves both as the message's
    // own and as the channel's join_ref.
    QJsonObject join(
        const QString &topic, const QJsonArray &changes, const QString &token, const QString &ref)
    {
        send(QJsonObject { { "topic", topic }, { "event", "phx_join" },
            { "payload",
                QJsonObject { { "config", QJsonObject { { "postgres_changes", changes } } },
                    { "access_token", token } } },
            { "ref", ref }, { "join_ref", ref } });
        return next();
    }

private:
    QString m_url;
    QWebSocket m_socket;
    QList<QJsonObject> m_inbox;
};

QJsonObject insertsInto(const QString &table, const QString &filter = {})
{
    QJsonObject change { { "event", "INSERT" }, { "schema", "public" }, { "table", table } };
    // Without a filter the key is left out altogether, which asks for every insert into the table.
    if (!filter.isEmpty())
        change.insert("filter", filter);
    return change;
}

TEST(FakeRealtime, JoinsChannelsAndAnswersHeartbeats)
{
    FakeBackend fake;
    RealtimeClient client(fake);
    ASSERT_TRUE(client.open());

    const QJsonArray changes { insertsInto("notifications", "user_id=eq.u1") };
    const QJsonObject joined = client.join("realtime:notifications", changes, fake.anonKey(), "1");
    EXPECT_EQ(joined["event"].toString(), "phx_reply");
    EXPECT_EQ(joined["ref"].toString(), "1");
    EXPECT_EQ(joined["payload"]["status"].toString(), "ok");
    // The reply repeats each accepted subscription and adds a numeric id, by which later pushes
    // refer to it.
    const QJsonObject accepted
        = joined["payload"]["response"]["postgres_changes"].toArray().first().toObject();
    EXPECT_EQ(accepted["filter"].toString(), "user_id=eq.u1");
    EXPECT_TRUE(accepted["id"].isDouble());
    // A system message follows the join's reply and has to be taken here, or it would be read as
    // the heartbeat's answer.
    EXPECT_EQ(client.next()["event"].toString(), "system");
    EXPECT_EQ(fake.joinedTopics(), QStringList { "realtime:notifications" });

    client.send(QJsonObject {
        { "topic", "phoenix" }, { "event", "heartbeat" }, { "payload", QJsonObject() }, { "ref", "2" } });
    const QJsonObject beat = client.next();
    EXPECT_EQ(beat["topic"].toString(), "phoenix");
    EXPECT_EQ(beat["ref"].toString(), "2");
    EXPECT_EQ(beat["payload"]["status"].toString(), "ok");
    // The join and the heartbeat. Only messages from the client count; the three it received do
    // not.
    EXPECT_EQ(fake.realtimeMessages().size(), 2);
    // The socket's opening handshake is an HTTP GET, so it is recorded among the ordinary
    // requests, once per connection.
    EXPECT_EQ(fake.requestsTo("GET", "/realtime/v1/websocket").size(), 1);
}

TEST(FakeRealtime, PushesInsertsThatMatchTheSubscriptionFilter)
{
    FakeBackend fake;
    fake.table("notifications");
    RealtimeClient client(fake);
    ASSERT_TRUE(client.open());
    const QJsonArray changes { insertsInto("notifications", "user_id=eq.u1") };
    const QJsonObject joined = client.join("realtime:notifications", changes, fake.anonKey(), "1");
    // Kept to check that the push names this subscription in its ids.
    const int bindingId = joined["payload"]["response"]["postgres_changes"][0]["id"].toInt();
    // Taken so that the next message read is the first push.
    client.next(); // "Subscribed to PostgreSQL"

    // Another user's row and another table's row come first: had they been pushed, they would be next.
    RawHttp http(fake);
    http.send("POST", "/rest/v1/notifications", {},
        QJsonObject { { "id", "n1" }, { "user_id", "u2" }, { "title", "x" } });
    fake.table("payments").insert(QJsonObject { { "id", "p1" }, { "user_id", "u1" } });
    http.send("POST", "/rest/v1/notifications", {},
        QJsonObject { { "id", "n2" }, { "user_id", "u1" }, { "title", "مرحبا" } });

    const QJsonObject push = client.next();
    EXPECT_EQ(push["event"].toString(), "postgres_changes");
    EXPECT_EQ(push["topic"].toString(), "realtime:notifications");
    EXPECT_EQ(push["payload"]["ids"].toArray(), QJsonArray { bindingId });
    EXPECT_EQ(push["payload"]["data"]["type"].toString(), "INSERT");
    EXPECT_EQ(push["payload"]["data"]["table"].toString(), "notifications");
    // The record is the full new row; comparing it whole also checks that Arabic text passes
    // unharmed.
    EXPECT_EQ(push["payload"]["data"]["record"].toObject(),
        (QJsonObject { { "id", "n2" }, { "user_id", "u1" }, { "title", "مرحبا" } }));

    // A row a test adds by hand reaches the socket the same way.
    fake.table("notifications").insert(QJsonObject { { "id", "n3" }, { "user_id", "u1" } });
    const QJsonObject byHand = client.next();
    EXPECT_EQ(byHand["payload"]["data"]["record"]["id"].toString(), "n3");
}

TEST(FakeRealtime, RefusesAWrongKeyAndAnExpiredToken)
{
    FakeBackend fake;
    // The key is checked during the handshake, so the socket does not open and no join is tried.
    RealtimeClient stranger(fake, "wrong-key");
    EXPECT_FALSE(stranger.open());

    ScopedTestClock clock;
    fake.setAccessTokenLifetime(60);
    const QString token = fake.createSession(fake.createUser("a@b.co", "secret1"))["access_token"].toString();
    // 61 seconds against a lifetime of 60: the token has expired before the socket opens.
    clock->advance(61'000);
    RealtimeClient client(fake);
    // Opening still succeeds because the address carries the anon key; the expired token travels
    // only in the join, so the refusal comes there.
    ASSERT_TRUE(client.open());
    const QJsonObject refused
        = client.join("realtime:notifications", QJsonArray { insertsInto("notifications") }, token, "1");
    EXPECT_EQ(refused["payload"]["status"].toString(), "error");
    // A refused join must leave no channel behind.
    EXPECT_TRUE(fake.joinedTopics().isEmpty());
}

TEST(FakeRealtime, GoingAwayClosesTheSocket)
{
    FakeBackend fake;
    RealtimeClient client(fake);
    ASSERT_TRUE(client.open());
    // The client can see itself connected before the fake has counted the connection, so the count
    // is waited for.
    EXPECT_TRUE(waitUntil([&] { return fake.realtimeConnectionCount() == 1; }));

    fake.goAway();
    EXPECT_TRUE(waitUntil([&] { return !client.isConnected(); }));
    // While the fake is away, a new attempt on the same client fails; after comeBack() the same
    // client and address connect again.
    EXPECT_FALSE(client.open());

    fake.comeBack();
    EXPECT_TRUE(client.open());
}

} // namespace
