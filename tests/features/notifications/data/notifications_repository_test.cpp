/*
 * Checks how the notifications repository chooses between the list in the key-value store and the
 * backend, and how marking as read changes both. The fixture signs in one user and gives the
 * backend a single unread row, while cache() stores a different list with a chosen age and user.
 * The titles returned therefore tell where a list came from; requests, console lines and stored
 * values confirm the way taken. The store and the network state are shared by the whole process,
 * so each test sets what it relies on.
 */
#include "features/notifications/data/notifications_repository.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_notifications.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

// Lets ages be written in minutes: 30 * minuteMs is 1'800'000 ms.
constexpr qint64 minuteMs = 60'000;

class NotificationsRepositoryTest : public ::testing::Test
{
protected:
    // Both users exist, but only the owner signs in; the other one serves as the user of a cached
    // list that must not be shown.
    NotificationsRepositoryTest()
    {
        FakeNotifications::registerProcedures(fake);
        owner = fake.createUser(QStringLiteral("owner@center.test"), QStringLiteral("secret1"));
        other = fake.createUser(QStringLiteral("other@center.test"), QStringLiteral("secret1"));
        await(SupabaseClientManager::auth().signInWithPassword(
            QStringLiteral("owner@center.test"), QStringLiteral("secret1")));
        // Its title appears in no cached row, so a result holding it must have come from the
        // backend.
        fake.table(QStringLiteral("notifications"))
            .insert(QJsonObject { { "id", "n-new" }, { "user_id", owner }, { "title", "من الخادم" },
                { "is_read", false }, { "created_at", "2026-03-02T08:00:00Z" } });
        TestEnvironment::setOnline(true);
    }

    // The cache as the repository writes it, `ageMs` old, of `user`.
    void cache(const QJsonArray &rows, const QString &user, qint64 ageMs)
    {
        KeyValueStore &store = KeyValueStore::instance();
        store.setString(
            NotificationsRepository::cacheDataKey, QString::fromUtf8(QJsonDocument(rows).toJson()));
        // The age becomes a time of writing: at 10:00, a list 29 minutes old is stamped 09:31.
        store.setInt(NotificationsRepository::cacheTimeKey, clock->now().toMSecsSinceEpoch() - ageMs);
        store.setString(NotificationsRepository::cacheUserKey, user);
    }

    // Each call runs getNotifications once, with the requests and cache writes that belong to it.
    QStringList titles() { return titlesOf(await(repository.getNotifications())); }
    static QStringList titlesOf(const QList<NotificationItem> &items)
    {
        QStringList found;
        for (const NotificationItem &item : items)
            found << item.title;
        return found;
    }
    // The requests for the list alone; sign-in and the marking calls go to other paths.
    QList<FakeRequest> listCalls() const
    {
        return fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/get_my_notifications"));
    }
    // Empty while no list has been stored.
    static std::optional<qint64> cacheTime()
    {
        return KeyValueStore::instance().getInt(NotificationsRepository::cacheTimeKey);
    }
    // With nothing cached this is an empty array.
    static QJsonArray cachedRows()
    {
        const QString text
            = KeyValueStore::instance().getString(NotificationsRepository::cacheDataKey).value_or(QString());
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }

    // Members are built in this order: the clock first, then the backend, then the client that is
    // given the backend. They are destroyed in reverse.
    ScopedTestClock clock { QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC) };
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    NotificationsRepository repository { NetworkMonitor::instance() };
    QString owner;
    QString other;
    // One unread and one read item, so the unread count is 1 before a mark and 0 after it.
    const QJsonArray cachedList { QJsonObject {
                                      { "id", "n-old" }, { "title", "من الذاكرة" }, { "is_read", false } },
        QJsonObject { { "id", "n-read" }, { "title", "مقروء" }, { "is_read", true } } };
};

} // namespace

TEST_F(NotificationsRepositoryTest,
    ServesItsUsersCacheWhileFreshOfflineOrWhenTheBackendFailsAndNeverAnotherUsers)
{
    // The first two rows set the limit of freshness: at 29 minutes the list is served without a
    // request, at exactly 30 it is read again. The other rows show that age does not matter
    // offline or after a failure, whereas the user always does.
    const struct
    {
        const char *name;
        qint64 ageMs;
        bool cacheOfOwner;
        bool online;
        bool backendFails;
        // Whether the list is requested at all, which is also true of a request that then fails.
        bool asks;
        QStringList titles;
        // The beginning of the console line that names the way taken.
        const char *line;
    } cases[] = {
        { "29 minutes old: no request", 29 * minuteMs, true, true, false, false, { "من الذاكرة", "مقروء" },
            "⚡ [NotificationsRepo] Serving fresh cached notifications" },
        { "30 minutes old: read again", 30 * minuteMs, true, true, false, true, { "من الخادم" },
            "✅ [NotificationsRepo] Remote notifications loaded & cached (1)" },
        { "the backend fails: the stale list", 300 * minuteMs, true, true, true, true,
            { "من الذاكرة", "مقروء" }, "♻️  [NotificationsRepo] Serving stale cache as fallback" },
        { "offline: a day-old list", 1440 * minuteMs, true, false, false, false, { "من الذاكرة", "مقروء" },
            "✅ [NotificationsRepo] Offline: serving 2 cached notifications" },
        { "offline: another user's list", 1 * minuteMs, false, false, false, false, {},
            "⚠️  [NotificationsRepo] Offline: no cache available" },
        { "another user's fresh list: read again", 1 * minuteMs, false, true, false, true, { "من الخادم" },
            "✅ [NotificationsRepo] Remote notifications loaded & cached (1)" },
        { "the backend fails, another user's list: nothing", 1 * minuteMs, false, true, true, true, {},
            "❌ [NotificationsRepo] Remote fetch failed: " },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because a case that reads from the backend replaces the
        // stored list.
        cache(cachedList, c.cacheOfOwner ? owner : other, c.ageMs);
        const qint64 savedAt = *cacheTime();
        TestEnvironment::setOnline(c.online);
        // The failure rule of an earlier case would otherwise still apply.
        fake.clearRouteRules();
        if (c.backendFails)
            fake.failRoute(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/get_my_notifications"), 500,
                QJsonObject { { "code", "XX000" }, { "message", "list failed" } });
        // From here on listCalls counts this case's requests only.
        fake.clearRequests();
        console.clear();

        EXPECT_EQ(titles(), c.titles);
        ASSERT_EQ(listCalls().size(), c.asks ? 1 : 0);
        if (c.asks)
            EXPECT_EQ(listCalls().first().json(), QJsonObject({ { "p_limit", 50 } }));
        // Only the beginning is compared, so the error text that follows "Remote fetch failed: "
        // is left open.
        EXPECT_FALSE(console.linesStartingWith(QString::fromUtf8(c.line)).isEmpty())
            << console.lines().join('\n').toStdString();
        // The store changes only when the backend was asked and answered; a stale list served as a
        // fallback keeps its old time and so stays stale.
        const bool saved = c.asks && !c.backendFails;
        EXPECT_EQ(*cacheTime(), saved ? clock->now().toMSecsSinceEpoch() : savedAt);
        if (saved) {
            // A stored list of another user now belongs to the owner, and the count is 1 for the
            // backend's one unread row.
            EXPECT_EQ(KeyValueStore::instance().getString(NotificationsRepository::cacheUserKey), owner);
            EXPECT_EQ(KeyValueStore::instance().getInt(NotificationsRepository::unreadCountKey), 1);
        }
    }
}

// Both halves run offline, where even a day-old list is served to its own user, so an empty result
// can only be due to the missing user.
TEST_F(NotificationsRepositoryTest, AListWithoutItsOwnerOrOfNobodySignedInIsServedToNoOne)
{
    cache(cachedList, owner, minuteMs);
    // The rows and their time stay in the store; only the note of whose they are is gone.
    KeyValueStore::instance().remove(NotificationsRepository::cacheUserKey);
    TestEnvironment::setOnline(false);
    EXPECT_TRUE(titles().isEmpty());

    cache(cachedList, owner, minuteMs);
    // The stored list still names the owner, but there is no longer a signed-in user to match it.
    await(SupabaseClientManager::auth().signOut());
    EXPECT_TRUE(titles().isEmpty());
}

// The three attempts build on each other: the refused and the offline one must leave the cached
// rows exactly as they were, so that the accepted one starts from the same list.
TEST_F(NotificationsRepositoryTest, MarkingReadChangesTheCacheOnlyAfterTheBackendAccepted)
{
    cache(cachedList, owner, minuteMs);
    // The item exists on both sides, so the accepted mark can be checked in the table and in the
    // cache.
    fake.table(QStringLiteral("notifications"))
        .insert(QJsonObject { { "id", "n-old" }, { "user_id", owner }, { "is_read", false } });

    // Refused: the error reaches the caller and the cache stays as it was.
    fake.failRoute(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/mark_notification_read"), 500,
        QJsonObject { { "code", "XX000" }, { "message", "mark failed" } }, 1);
    // The rule above holds for one request only, so it does not stand in the way of the accepted
    // mark further down.
    EXPECT_THROW(await(repository.markNotificationRead(QStringLiteral("n-old"))), BackendException);
    EXPECT_TRUE(console.contains(QStringLiteral("❌ [markNotificationRead] Error: ")
        + QStringLiteral("PostgrestException(message: mark failed, code: XX000, details: null, hint: null)")))
        << console.lines().join('\n').toStdString();
    EXPECT_EQ(cachedRows(), cachedList);

    // Offline: nothing is sent.
    TestEnvironment::setOnline(false);
    // Drops the refused attempt, so that the check for no requests covers the offline calls alone.
    fake.clearRequests();
    // Written out instead of EXPECT_THROW because the message is checked too.
    try {
        await(repository.markNotificationRead(QStringLiteral("n-old")));
        ADD_FAILURE() << "an offline mark must fail";
    } catch (const NetworkException &error) {
        EXPECT_EQ(QString::fromStdString(error.what()), NotificationsRepository::offlineMessage);
    }
    EXPECT_THROW(await(repository.markAllNotificationsRead()), NetworkException);
    EXPECT_TRUE(fake.requests().isEmpty());
    EXPECT_EQ(cachedRows(), cachedList);

    // Accepted: the backend's row and the cached one are read, the count follows.
    TestEnvironment::setOnline(true);
    // Moves the time on, so that a new stamp on the cache can be told from the one cache() wrote.
    clock->advance(minuteMs);
    await(repository.markNotificationRead(QStringLiteral("n-old")));
    EXPECT_TRUE(fake.table(QStringLiteral("notifications")).find("id", "n-old")->value("is_read").toBool());
    EXPECT_TRUE(cachedRows().at(0).toObject().value("is_read").toBool());
    EXPECT_EQ(KeyValueStore::instance().getInt(NotificationsRepository::unreadCountKey), 0);
    // Marking writes the list back with the current time, so it counts as fresh again from this
    // moment.
    EXPECT_EQ(*cacheTime(), clock->now().toMSecsSinceEpoch());
}

// The first call finds no cached list, the second finds one; the backend is told in both.
TEST_F(NotificationsRepositoryTest, MarkAllReadsEveryCachedItemAndWithNothingCachedOnlyTellsTheBackend)
{
    await(repository.markAllNotificationsRead());
    EXPECT_EQ(
        fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/rest/v1/rpc/mark_all_notifications_read"))
            .size(),
        1);
    EXPECT_TRUE(fake.table(QStringLiteral("notifications")).find("id", "n-new")->value("is_read").toBool());
    // Without a cached list there is nothing to count, so no count of 0 is written either.
    EXPECT_FALSE(KeyValueStore::instance().getInt(NotificationsRepository::unreadCountKey).has_value());

    cache(cachedList, owner, minuteMs);
    await(repository.markAllNotificationsRead());
    for (const QJsonValue &row : cachedRows())
        EXPECT_TRUE(row.toObject().value("is_read").toBool());
    EXPECT_EQ(KeyValueStore::instance().getInt(NotificationsRepository::unreadCountKey), 0);
}
