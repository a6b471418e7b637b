/*
 * Checks what NotificationService sends to a fake backend and prints to the console, as it
 * displays no notification here. On initialize() with a signed-in user it registers a device
 * token, joins that user's realtime feed and emits the unread count; later rows and sign-outs
 * reach it through events. Those events arrive while the event loop runs, so the tests wait on
 * conditions instead of reading results at once. A test that inserts a row and expects an event
 * has to wait for the feed to be joined first, or the row may be missed.
 */
#include "core/services/notification_service.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/error/app_error_hooks.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/realtime_client.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/real_time_limit.h"

namespace {

const QString notInitializedLine
    = QStringLiteral("ℹ️ [NotificationService] Local notifications are not supported on Windows/Web.");
// The tests expect this as the last line of initialize(), after any failure lines, so it shows
// that start-up ran to its end.
const QString initializedLine = QStringLiteral("🔔 [NotificationService] Initialized for Admin Desktop");
// The row's title follows directly after this prefix.
const QString shownPrefix
    = QStringLiteral("🔔 [NotificationService] postgres notification (Windows/Web - Not Displayed): ");

class NotificationServiceTest : public ::testing::Test
{
protected:
    NotificationServiceTest()
    {
        // The table has no primary key; the pair of user and token is what the upsert conflicts
        // on. Without the unique key the fake could not tell a repeated registration from a new
        // one.
        fake.table(QStringLiteral("device_tokens")).setPrimaryKey({});
        fake.table(QStringLiteral("device_tokens"))
            .addUniqueKey({ QStringLiteral("user_id"), QStringLiteral("token") });
        fake.table(QStringLiteral("notifications"));
        // createUser returns the user's id, which the tests use in filters, topics and tokens.
        owner = fake.createUser(QStringLiteral("owner@center.test"), QStringLiteral("secret1"));
        other = fake.createUser(QStringLiteral("other@center.test"), QStringLiteral("secret1"));
    }

    void signIn(const QString &email)
    {
        await(SupabaseClientManager::auth().signInWithPassword(email, QStringLiteral("secret1")));
        // Delivers events still queued after the sign-in, so that they do not mix with what the
        // test does next.
        QCoreApplication::processEvents();
    }

    QList<FakeRequest> restRequests() const { return fake.requestsTo({}, QStringLiteral("/rest/v1/")); }
    QList<FakeRequest> recounts() const
    {
        // Covers any method, so an extra request to the table would also be counted.
        return fake.requestsTo({}, QStringLiteral("/rest/v1/notifications"));
    }

    static bool waitUntil(const std::function<bool()> &condition)
    {
        // qWaitFor runs the event loop while waiting, which lets realtime messages arrive, and
        // gives false once the limit has passed. The limit is in real time and does not depend on
        // the stopped test clock.
        return QTest::qWaitFor(condition, RealTimeLimit::of(5000));
    }

    // The fake has joined the user's feed and the client has heard so.
    bool waitUntilListening(const QString &userId)
    {
        return waitUntil([&] {
            const QList<RealtimeChannel *> channels = SupabaseClientManager::client().realtime().channels();
            // Exactly one topic and one channel are required, so a feed left over from a previous
            // user keeps this false.
            return fake.joinedTopics() == QStringList { "realtime:notifications_" + userId }
            && channels.size() == 1 && channels.first()->status() == RealtimeChannel::Status::Joined;
        });
    }

    void addNotification(const QString &userId, const QString &title, bool isRead = false)
    {
        fake.table(QStringLiteral("notifications"))
            .insert(QJsonObject { { "user_id", userId }, { "title", title }, { "is_read", isRead } });
    }

    // Gives last_active a value that can be compared as text.
    ScopedTestClock clock { QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::LocalTime) };
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    // Declared after the backend, its client and the console, so it is destroyed before them. The
    // spy below needs the service to exist already.
    NotificationService service;
    QSignalSpy counts { &service, &NotificationService::unreadCountChanged };
    QString owner;
    QString other;
};

} // namespace

// Having no user is not an error: the service still counts as initialized, but opens no connection
// and sends nothing.
TEST_F(NotificationServiceTest, WithoutASignedInUserWritesItsTwoLinesAndAsksTheBackendNothing)
{
    await(service.initialize());

    EXPECT_EQ(console.lines(), (QStringList { notInitializedLine, initializedLine }));
    EXPECT_TRUE(restRequests().isEmpty());
    EXPECT_EQ(fake.realtimeConnectionCount(), 0);
    EXPECT_TRUE(service.isInitialized());
}

TEST_F(NotificationServiceTest, WithAUserRegistersTheDeviceJoinsTheUsersFeedAndRecountsOnce)
{
    // Of the three rows, the second is already read and the third belongs to another user, so the
    // expected count is 1.
    addNotification(owner, QStringLiteral("أ"));
    addNotification(owner, QStringLiteral("ب"), true);
    addNotification(other, QStringLiteral("ج"));
    signIn(QStringLiteral("owner@center.test"));
    // Drops what the sign-in sent, so the requests below are those of initialize() alone.
    fake.clearRequests();

    await(service.initialize());

    const QList<FakeRequest> upserts
        = fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/rest/v1/device_tokens"));
    ASSERT_EQ(upserts.size(), 1);
    EXPECT_EQ(upserts.first().param(QStringLiteral("on_conflict")), QStringLiteral("user_id,token"));
    // An upsert may carry one object or a list with one object; both are accepted.
    const QJsonObject row = upserts.first().json().isArray()
        ? upserts.first().json().toArray().first().toObject()
        : upserts.first().json().toObject();
    EXPECT_EQ(row.value("token").toString(), owner + "_desktop_windows");
    EXPECT_EQ(row.value("user_id").toString(), owner);
    EXPECT_EQ(row.value("platform").toString(), "windows");
    EXPECT_EQ(row.value("device_type").toString(), "windows");
    EXPECT_EQ(row.value("app_type").toString(), "admin");
    EXPECT_EQ(row.value("last_active").toString(), "2026-03-02T09:30:00.000");
    EXPECT_EQ(fake.table(QStringLiteral("device_tokens")).count(), 1);

    // Joining the feed must not cause a second count at start-up.
    ASSERT_EQ(recounts().size(), 1);
    EXPECT_EQ(recounts().first().param(QStringLiteral("user_id")), "eq." + owner);
    EXPECT_EQ(recounts().first().param(QStringLiteral("is_read")), QStringLiteral("eq.false"));
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.first().first().toInt(), 1);

    // The join may still be under way when initialize() returns, so it is waited for.
    ASSERT_TRUE(
        waitUntil([&] { return fake.joinedTopics() == QStringList { "realtime:notifications_" + owner }; }));
    bool filtered = false;
    for (const QJsonObject &message : fake.realtimeMessages()) {
        // The filter is read from the first change subscription in the join message. It makes the
        // backend send this user's rows only, instead of leaving the service to sort them out.
        if (message.value("event").toString() == u"phx_join")
            filtered = message.value("payload")
                           .toObject()
                           .value("config")
                           .toObject()
                           .value("postgres_changes")
                           .toArray()
                           .first()
                           .toObject()
                           .value("filter")
                           .toString()
                == "user_id=eq." + owner;
    }
    EXPECT_TRUE(filtered);
    EXPECT_TRUE(console.contains(QStringLiteral("✅ [NotificationService] Device token registered")));
    EXPECT_EQ(console.lines().last(), initializedLine);

    // A second start does nothing.
    fake.clearRequests();
    console.clear();
    await(service.initialize());
    EXPECT_TRUE(restRequests().isEmpty());
    EXPECT_TRUE(console.lines().isEmpty());
    // The same upsert again (a next start of the program) keeps one row per user and machine.
    NotificationService nextStart;
    await(nextStart.initialize());
    EXPECT_EQ(fake.table(QStringLiteral("device_tokens")).count(), 1);
}

// Rows are inserted only after the feed is joined. The row of the other user goes in first, so an
// event for it would show up among the lines checked below.
TEST_F(NotificationServiceTest, ANewRowOfTheUserWritesItsTitleAndRecountsAndOtherUsersRowsDoNothing)
{
    signIn(QStringLiteral("owner@center.test"));
    await(service.initialize());
    ASSERT_TRUE(waitUntilListening(owner));
    // Forgets the count emitted at start-up, so that the sizes below count new signals only.
    counts.clear();
    console.clear();

    addNotification(other, QStringLiteral("ليست لك"));
    addNotification(owner, QStringLiteral("دفعة جديدة"));
    ASSERT_TRUE(waitUntil([&] { return counts.size() == 1; }));
    EXPECT_EQ(
        console.linesStartingWith(shownPrefix), QStringList { shownPrefix + QStringLiteral("دفعة جديدة") });
    // The other user's unread row is not included.
    EXPECT_EQ(counts.first().first().toInt(), 1);

    // A row without a title still says so.
    fake.table(QStringLiteral("notifications"))
        .insert(QJsonObject { { "user_id", owner }, { "is_read", false } });
    ASSERT_TRUE(waitUntil([&] { return counts.size() == 2; }));
    EXPECT_TRUE(console.contains(shownPrefix + QStringLiteral("null")));
    // Both of the owner's rows are unread, the one without a title included.
    EXPECT_EQ(counts.last().first().toInt(), 2);
}

// Registration and count fail independently: each leaves a warning, neither makes initialize()
// throw, and the last line is still reached.
TEST_F(NotificationServiceTest, ARefusedRegistrationOrRecountIsOneLineAndStartUpGoesOn)
{
    signIn(QStringLiteral("owner@center.test"));
    fake.failRoute(QStringLiteral("POST"), QStringLiteral("/rest/v1/device_tokens"), 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table device_tokens" } });
    // The count is asked for with HEAD, so the failure has to be set for that method.
    fake.failRoute(QStringLiteral("HEAD"), QStringLiteral("/rest/v1/notifications"), 500,
        QJsonObject { { "code", "XX000" }, { "message", "count failed" } });

    await(service.initialize());

    EXPECT_TRUE(console.contains(
        QStringLiteral("⚠️ [NotificationService] Failed to register token: permission denied "
                       "for table device_tokens (code: 42501)")))
        << console.lines().join('\n').toStdString();
    EXPECT_EQ(
        console.linesStartingWith(QStringLiteral("⚠️ [NotificationService] Failed to update count: "))
            .size(),
        1);
    // After a failed count no signal is sent. A signal with 0 would tell the user that nothing is
    // unread.
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_EQ(console.lines().last(), initializedLine);
}

TEST_F(NotificationServiceTest, ASystemErrorAlertIsALineWithTheTitleFirstAlsoThroughTheErrorHooks)
{
    // The message is the first argument and the title the second, but the line puts the title
    // first: "m" and "t" give "t - m". No initialize() is needed for this.
    service.showSystemErrorAlert(QStringLiteral("m"), QStringLiteral("t"));
    EXPECT_EQ(console.lines().last(),
        QStringLiteral("🔔 [NotificationService] System Error (Windows/Web - Not Displayed): t - m"));

    AppErrorHooks::Actions actions;
    // The hook passes message and heading in the service's own argument order, so they go through
    // unswapped.
    actions.showSystemErrorAlert = [this](const QString &message, const QString &heading) {
        service.showSystemErrorAlert(message, heading);
    };
    AppErrorHooks hooks(std::move(actions));
    // The exception's text becomes the message, while the heading is supplied by the hooks.
    hooks.onAsyncError(std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_TRUE(
        console.contains(QStringLiteral("🔔 [NotificationService] System Error (Windows/Web - Not Displayed): "
                                        "🔴 خطأ غير متزامن في النظام (Asynchronous) - boom")))
        << console.lines().join('\n').toStdString();
}

// initialize() is called once, for the first user. After that the service itself must leave the
// feed on sign-out and join the next user's on sign-in.
TEST_F(NotificationServiceTest, TheFeedEndsWithTheSignOutAndTheNextUsersSignInJoinsTheirOwn)
{
    signIn(QStringLiteral("owner@center.test"));
    await(service.initialize());
    ASSERT_TRUE(waitUntilListening(owner));

    await(SupabaseClientManager::auth().signOut());
    ASSERT_TRUE(waitUntil([&] { return fake.joinedTopics().isEmpty(); }))
        << fake.joinedTopics().join(',').toStdString();
    EXPECT_TRUE(service.listenedUserId().isEmpty());
    console.clear();
    addNotification(owner, QStringLiteral("بعد الخروج"));
    // There is no condition to wait for when nothing should happen, so a fixed wait gives an
    // unwanted event time to arrive.
    QTest::qWait(200);
    EXPECT_TRUE(console.linesStartingWith(shownPrefix).isEmpty());

    signIn(QStringLiteral("other@center.test"));
    ASSERT_TRUE(waitUntilListening(other)) << fake.joinedTopics().join(',').toStdString();
    // The previous user's row is inserted first; if the old feed were still open, its line would
    // be among those compared below.
    addNotification(owner, QStringLiteral("للمستخدم السابق"));
    addNotification(other, QStringLiteral("للمستخدم الجديد"));
    ASSERT_TRUE(waitUntil([&] { return !console.linesStartingWith(shownPrefix).isEmpty(); }));
    // Leaves time for a second, unwanted line before the list is compared as a whole.
    QTest::qWait(100);
    EXPECT_EQ(console.linesStartingWith(shownPrefix),
        QStringList { shownPrefix + QStringLiteral("للمستخدم الجديد") });
}
