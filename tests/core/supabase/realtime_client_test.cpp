/*
 * Checks the realtime client end to end against an in-process fake backend: joining a channel,
 * receiving filtered inserts, heartbeats, token hand-over and reconnection. The fixture signs in
 * and subscribes to one user's notifications, and the callback collects delivered rows in a shared
 * list. Heartbeats and reconnect delays are driven by advancing a test clock, while socket traffic
 * needs the real event loop, so each test alternates clock steps with waits on a condition. A
 * final plain test pins the reconnect delays by themselves.
 */
#include "core/supabase/realtime_client.h"

#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client.h"
#include "platform/clock.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/real_time_limit.h"

namespace {

const QDateTime kRealtimeStart(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC);

QStringList idsOf(const QList<QJsonObject> &rows)
{
    QStringList ids;
    for (const QJsonObject &row : rows)
        ids << row.value("id").toString();
    return ids;
}

QList<QJsonObject> messagesOf(const FakeBackend &fake, const QString &event)
{
    QList<QJsonObject> found;
    for (const QJsonObject &message : fake.realtimeMessages()) {
        if (message.value("event").toString() == event)
            found << message;
    }
    return found;
}

class RealtimeTest : public ::testing::Test
{
protected:
    RealtimeTest()
    {
        // The account must exist in the fake before the sign-in, and the sign-in comes before any
        // subscription because the join message carries the session's access token.
        userId = fake.createUser("owner@center.test", "secret1");
        await(client.auth().signInWithPassword("owner@center.test", "secret1"));
    }

    // The callback captures the fixture and appends to received, so rows from before and after a
    // reconnection accumulate in the same list.
    RealtimeChannel *subscribeToNotifications()
    {
        RealtimeChannel *channel = client.channel("notifications_" + userId);
        channel
            ->onInsert("public", "notifications", "user_id=eq." + userId,
                [this](const QJsonObject &record) { received << record; })
            .subscribe();
        return channel;
    }

    bool waitUntil(const std::function<bool()> &condition)
    {
        // Runs the event loop in real time until the condition holds and returns false when the
        // limit passes; the test clock has to be advanced separately.
        return QTest::qWaitFor(condition, RealTimeLimit::of(5000));
    }

    // Declaration order matters: the clock is in place before anything that uses time, and the
    // client is built from the fake's address and key.
    ScopedTestClock clock { kRealtimeStart };
    FakeBackend fake;
    SupabaseClient client { fake.url(), fake.anonKey() };
    QString userId;
    QList<QJsonObject> received;
};

} // namespace

TEST_F(RealtimeTest, DeliversTheInsertedRowsOfItsFilterAndSurvivesADroppedSocket)
{
    RealtimeChannel *channel = subscribeToNotifications();
    ASSERT_TRUE(waitUntil([&] { return channel->status() == RealtimeChannel::Status::Joined; }));

    const QJsonObject join = messagesOf(fake, "phx_join").first();
    EXPECT_EQ(join.value("topic").toString(), "realtime:notifications_" + userId);
    const QJsonObject payload = join.value("payload").toObject();
    EXPECT_EQ(payload.value("access_token").toString(), client.auth().currentSession()->accessToken);
    // The whole array is compared, so an extra subscription or a missing filter fails as well.
    EXPECT_EQ(payload.value("config").toObject().value("postgres_changes").toArray(),
        (QJsonArray { QJsonObject { { "event", "INSERT" }, { "schema", "public" },
            { "table", "notifications" }, { "filter", "user_id=eq." + userId } } }));

    fake.table("notifications")
        .insert(QJsonObject { { "id", "n1" }, { "user_id", userId }, { "title", "درس جديد" } });
    fake.table("notifications")
        .insert(QJsonObject { { "id", "n2" }, { "user_id", "someone-else" }, { "title", "x" } });
    fake.table("notifications")
        .insert(QJsonObject { { "id", "n3" }, { "user_id", userId }, { "title", "دفعة" } });
    // n2 belongs to another user and is inserted before n3, so if it slipped through the filter it
    // would show up among the two awaited rows.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(idsOf(received), (QStringList { "n1", "n3" }));
    EXPECT_EQ(received.first().value("title").toString(), "درس جديد");

    fake.goAway();
    // The loss has to be noticed before the backend returns; otherwise the later wait for Joined
    // could succeed on the old connection.
    ASSERT_TRUE(waitUntil([&] { return !client.realtime().isConnected(); }));
    EXPECT_NE(channel->status(), RealtimeChannel::Status::Joined);
    fake.comeBack();
    // The first reconnection is due 1,000 ms after the loss on the test clock, so it does not
    // start without this step.
    clock->advance(RealtimeClient::reconnectDelayMs(1));
    ASSERT_TRUE(waitUntil([&] { return channel->status() == RealtimeChannel::Status::Joined; }));
    EXPECT_EQ(fake.joinedTopics(), QStringList { "realtime:notifications_" + userId });

    fake.table("notifications")
        .insert(QJsonObject { { "id", "n4" }, { "user_id", userId }, { "title", "بعد الانقطاع" } });
    // n1 and n3 are still in the list, so n4 makes three; it arrives through the original
    // callback, as nothing subscribes again.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(idsOf(received).last(), "n4");
}

TEST_F(RealtimeTest, KeepsTheSocketAliveWithHeartbeatsAndHandsOnARefreshedToken)
{
    fake.setAccessTokenLifetime(150);
    // The constructor's session was issued before the lifetime was set, so a second sign-in is
    // needed to get a 150 s token.
    await(client.auth().signInWithPassword("owner@center.test", "secret1"));
    RealtimeChannel *channel = subscribeToNotifications();
    ASSERT_TRUE(waitUntil([&] { return channel->status() == RealtimeChannel::Status::Joined; }));

    // A short-lived token is refreshed half-way: at 75 s, between the heartbeats at 60 s and 90 s.
    for (int beat = 1; beat <= 3; ++beat) {
        SCOPED_TRACE(beat);
        clock->advance(RealtimeClient::heartbeatIntervalMs);
        ASSERT_TRUE(waitUntil([&] { return messagesOf(fake, "heartbeat").size() == beat; }));
        // Each beat must be answered before the clock moves on, because a beat that falls due
        // while the last is unanswered drops the socket.
        ASSERT_TRUE(waitUntil([&] { return !client.realtime().isAwaitingHeartbeat(); }));
    }
    EXPECT_EQ(messagesOf(fake, "heartbeat").first().value("topic").toString(), "phoenix");
    EXPECT_TRUE(client.realtime().isConnected()) << "answered heartbeats keep the socket";
    // Still a single join: the new token travels in an access_token message on the existing
    // channel.
    EXPECT_EQ(messagesOf(fake, "phx_join").size(), 1);

    ASSERT_TRUE(waitUntil([&] { return !messagesOf(fake, "access_token").isEmpty(); }));
    const QString token = client.auth().currentSession()->accessToken;
    EXPECT_EQ(
        messagesOf(fake, "access_token").last().value("payload").toObject().value("access_token").toString(),
        token);
}

TEST_F(RealtimeTest, DropsASocketWhoseHeartbeatGoesUnansweredAndJoinsAgain)
{
    RealtimeChannel *channel = subscribeToNotifications();
    ASSERT_TRUE(waitUntil([&] { return channel->status() == RealtimeChannel::Status::Joined; }));

    // Two beats inside one step of the clock: the first has no time to be answered.
    clock->advance(2 * RealtimeClient::heartbeatIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return !client.realtime().isConnected(); }));
    clock->advance(RealtimeClient::reconnectDelayMs(1));
    ASSERT_TRUE(waitUntil([&] { return channel->status() == RealtimeChannel::Status::Joined; }));
    // One join from the subscription and one after the reconnection.
    EXPECT_EQ(messagesOf(fake, "phx_join").size(), 2);
}

TEST(RealtimeClient, WaitsLongerAfterEachFailedReconnection)
{
    EXPECT_EQ(RealtimeClient::reconnectDelayMs(1), 1'000);
    EXPECT_EQ(RealtimeClient::reconnectDelayMs(2), 2'000);
    EXPECT_EQ(RealtimeClient::reconnectDelayMs(3), 5'000);
    // The delay reaches its ceiling at the fourth attempt, and attempt 40 shows that a long outage
    // does not push it further.
    EXPECT_EQ(RealtimeClient::reconnectDelayMs(4), 10'000);
    EXPECT_EQ(RealtimeClient::reconnectDelayMs(40), 10'000);
}
