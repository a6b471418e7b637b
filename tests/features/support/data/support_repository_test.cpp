/*
 * Tests the support repository with a real client on a fake backend: when the ticket list comes
 * from the cache, what each operation sends, and how failures are worded. The fixture signs a user
 * in and clears the recorded requests, so request counts belong to the test alone. Tests then set
 * the network state and the centre, often write a cache of a chosen age, call the repository and
 * compare its result with the requests, the stored keys and the console lines. Cache and centre
 * choice sit in the shared key-value store, and ages are measured on the test clock.
 */
#include "features/support/data/support_repository.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

namespace {

const QString centerA = QStringLiteral("c1");
const QString centerB = QStringLiteral("c2");
// The second line of the messages given when an operation needs the network.
const QString offlineHint = QStringLiteral("يرجى التحقق من اتصالك والمحاولة مجدداً.");

// The real client against the fake backend, with tickets of two centres and a signed-in staff
// member of centre A; the test clock; offline until told.
class SupportRepositoryTest : public ::testing::Test
{
protected:
    SupportRepositoryTest()
    {
        // The older ticket of centre A is inserted first, so "A new" at the front of a list shows
        // sorting by creation time and not the order of insertion.
        fake.table("support_tickets")
            .insert(QJsonArray {
                QJsonObject { { "id", "a-old" }, { "center_id", centerA }, { "subject", "A old" },
                    { "created_at", "2024-03-01T10:00:00Z" } },
                QJsonObject { { "id", "a-new" }, { "center_id", centerA }, { "subject", "A new" },
                    { "created_at", "2024-03-05T10:00:00Z" } },
                QJsonObject { { "id", "b-1" }, { "center_id", centerB }, { "subject", "B one" },
                    { "created_at", "2024-03-02T10:00:00Z" } },
            });
        fake.table("support_messages");
        // Looks in `details` at the time of the call, so a test can fill it later. An unknown
        // ticket gives an empty array, which is how the repository meets a missing one.
        fake.registerProcedure("get_ticket_details", [this](const FakeCall &call) -> FakeReply {
            return details.value(call.params.value("p_ticket_id").toString(), QJsonArray {});
        });
        // Gives a fixed id and adds no row, so the ticket lists stay the same after a ticket is
        // opened.
        fake.registerProcedure("open_support_ticket", [](const FakeCall &) -> FakeReply { return "t-new"; });
        userId = fake.createUser("staff@center.test", "secret1", { { "center_id", centerA } });
        await(SupabaseClientManager::auth().signInWithPassword("staff@center.test", "secret1"));
        // Drops the requests of the sign-in, so a test can expect an empty list when nothing was
        // sent.
        fake.clearRequests();
    }

    // This stored choice decides whose tickets are read: with centre B chosen the repository asks
    // for B's list, although the user was created for centre A.
    static void useCentre(const QString &centerId)
    {
        KeyValueStore::instance().setString("selected_center_id", centerId);
    }

    // Writes the three keys the repository uses for its cache: the rows, the time and the centre.
    // The time is set back from the test clock, so an age of 60'000 makes the list exactly one
    // minute old.
    void cacheTickets(const QJsonArray &rows, const QString &centerId, qint64 ageMs)
    {
        KeyValueStore &store = KeyValueStore::instance();
        store.setString(SupportRepository::cacheKey, QString::fromUtf8(QJsonDocument(rows).toJson()));
        store.setInt(SupportRepository::cacheTimeKey, clock->now().toMSecsSinceEpoch() - ageMs);
        store.setString(SupportRepository::cacheCenterKey, centerId);
    }

    // Counts from the last clearRequests(), and includes reads that the backend answered with an
    // error.
    int ticketReads() const { return int(fake.requestsTo("GET", "/rest/v1/support_tickets").size()); }

    // Keeps the order of the repository's list, so comparisons with it check the sorting too.
    QStringList subjects()
    {
        QStringList shown;
        for (const SupportTicket &ticket : await(repository.getCenterTickets()))
            shown.append(ticket.subject);
        return shown;
    }

    // Rethrows the failure to tell its type. No failure and a foreign type each give a text of
    // their own, so a comparison fails with a readable reason. On the way it checks that what() is
    // the message with "Exception: " in front.
    static QString messageOf(const std::exception_ptr &failure)
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const MessageException &error) {
            EXPECT_EQ(QString::fromStdString(error.what()), "Exception: " + error.message());
            return error.message();
        } catch (...) {
            return "not a message: " + errorText(std::current_exception());
        }
        return "(no failure)";
    }

    // Members are built from top to bottom and destroyed the other way round: the clock and the
    // backend are there before the client, and the repository comes last and goes first.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    // The answers of "get_ticket_details" by ticket id.
    QHash<QString, QJsonArray> details;
    QString userId;
    SupportRepository repository { NetworkMonitor::instance() };
};

// Neither the id nor the subject exists in the backend, so "A cached" in a result can only have
// come from the cache.
const QJsonArray cachedA { QJsonObject { { "id", "a-cached" }, { "subject", "A cached" } } };

} // namespace

// Each case starts with centre A's cache and varies its age, the network, the asking centre and
// the backend's health.
TEST_F(SupportRepositoryTest, ServesItsOwnCentresCacheForAnHourAndAnotherCentresNever)
{
    const struct
    {
        const char *name;
        qint64 cacheAgeMs;
        bool online;
        QString asking;
        bool backendFails;
        int requests;
        QStringList subjects;
        // Part of a console line. It tells apart cases with the same list, such as a fresh cache
        // and a stale one; for a failure it stops before the error's own text.
        const char *line;
    } cases[] = {
        { "59 minutes old: no request", 59 * 60'000, true, centerA, false, 0, { "A cached" },
            "⚡ [SupportRepo] Serving fresh cached tickets" },
        { "60 minutes old: asks the backend, newest first", 60 * 60'000, true, centerA, false, 1,
            { "A new", "A old" }, "✅ [SupportRepo] Remote tickets loaded & cached (2)" },
        { "the backend fails: the stale list", 60 * 60'000, true, centerA, true, 1, { "A cached" },
            "♻️  [SupportRepo] Serving stale cache as fallback" },
        { "offline: a list a day old", 24 * 60 * 60'000, false, centerA, false, 0, { "A cached" },
            "✅ [SupportRepo] Offline: serving 1 cached tickets" },
        { "another centre online: its own list", 1'000, true, centerB, false, 1, { "B one" },
            "✅ [SupportRepo] Remote tickets loaded & cached (1)" },
        { "another centre offline: nothing", 1'000, false, centerB, false, 0, {},
            "⚠️  [SupportRepo] Offline: no cache available" },
        { "another centre, the backend fails: nothing", 1'000, true, centerB, true, 1, {},
            "❌ [SupportRepo] Remote fetch failed: " },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::setOnline(c.online);
        // Removes the failure set by an earlier case, which would otherwise last into this one.
        fake.clearRouteRules();
        if (c.backendFails)
            fake.failRoute("GET", "/rest/v1/support_tickets", 500);
        fake.clearRequests();
        console.clear();
        useCentre(c.asking);
        // Written anew for each case, because a successful read in the case before has replaced
        // the stored list.
        cacheTickets(cachedA, centerA, c.cacheAgeMs);

        EXPECT_EQ(subjects(), c.subjects);
        EXPECT_EQ(ticketReads(), c.requests);
        EXPECT_TRUE(console.contains(QString::fromUtf8(c.line))) << console.lines().join('\n').toStdString();
    }
    // The requests are cleared at the start of each case, so these belong to the last one, where
    // centre B asked and the backend failed. The failed request is recorded too, and its filter
    // names the asking centre.
    const QList<FakeRequest> reads = fake.requestsTo("GET", "/rest/v1/support_tickets");
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().param("center_id"), "eq." + centerB);
}

// Reads once with success and once with a failing backend, and compares the stored keys before and
// after.
TEST_F(SupportRepositoryTest, AListReadOnlineIsKeptWithItsCentreAndTheBackendFailingLeavesItAsItWas)
{
    TestEnvironment::setOnline(true);
    useCentre(centerA);
    EXPECT_EQ(subjects(), (QStringList { "A new", "A old" }));
    const KeyValueStore &store = KeyValueStore::instance();
    EXPECT_EQ(store.getInt(SupportRepository::cacheTimeKey), clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(store.getString(SupportRepository::cacheCenterKey), centerA);
    // A copy of the stored text, to show later that the failed read did not write it again.
    const QString kept = store.getString(SupportRepository::cacheKey).value_or(QString());

    // Two hours are past the one-hour limit, so the next read does go to the backend and meets the
    // failure.
    clock->advance(2 * 60 * 60'000);
    fake.failRoute("GET", "/rest/v1/support_tickets", 500);
    EXPECT_EQ(subjects(), (QStringList { "A new", "A old" }));
    EXPECT_EQ(store.getString(SupportRepository::cacheKey), kept);
    // The clock has moved on by 7,200,000 ms, so subtracting them gives the time of the first
    // read. A renewed time would make the stale list count as fresh.
    EXPECT_EQ(
        store.getInt(SupportRepository::cacheTimeKey), clock->now().toMSecsSinceEpoch() - 2 * 60 * 60'000);
    EXPECT_TRUE(console.contains("❌ [getCenterTickets] Error: "));
}

// Opening a ticket ends the freshness of the cached list without throwing the list away.
TEST_F(SupportRepositoryTest, OpeningATicketMakesTheNextOnlineReadAskTheBackendWhileOfflineStillHasTheList)
{
    TestEnvironment::setOnline(true);
    useCentre(centerA);
    // One minute old and thus fresh: without the opened ticket, the online read at the end would
    // be served from here.
    cacheTickets(cachedA, centerA, 60'000);

    EXPECT_EQ(await(repository.openSupportTicket("financial", "details", "high", "subject")), "t-new");
    const QList<FakeRequest> opened = fake.requestsTo("POST", "/rest/v1/rpc/open_support_ticket");
    ASSERT_EQ(opened.size(), 1);
    // The arguments are category, description, priority and subject, in that order; comparing the
    // whole object catches two swapped texts as well as an extra field.
    EXPECT_EQ(opened.first().json(),
        QJsonObject({ { "p_center_id", centerA }, { "p_subject", "subject" }, { "p_description", "details" },
            { "p_priority", "high" }, { "p_category", "financial" } }));
    EXPECT_TRUE(console.contains("✅ [openSupportTicket] Created ticket: t-new"));
    // Just the time is removed. The rows stay, which the offline read below depends on.
    EXPECT_FALSE(KeyValueStore::instance().getInt(SupportRepository::cacheTimeKey).has_value());

    // Offline comes first, because the online read replaces the cached list with the backend's.
    TestEnvironment::setOnline(false);
    EXPECT_EQ(subjects(), (QStringList { "A cached" }));
    TestEnvironment::setOnline(true);
    EXPECT_EQ(subjects(), (QStringList { "A new", "A old" }));
    // The one request is that of the online read; the offline one sent none.
    EXPECT_EQ(ticketReads(), 1);
}

// After signing out, and with no centre chosen, there is neither a user nor a centre to work with.
TEST_F(SupportRepositoryTest, WithoutACentreTheListIsEmptyAndCachedAndNoTicketCanBeOpened)
{
    TestEnvironment::setOnline(true);
    await(SupabaseClientManager::auth().signOut());
    fake.clearRequests();

    EXPECT_EQ(subjects(), QStringList {});
    EXPECT_EQ(ticketReads(), 0);
    // The empty result is stored like a real one, with an empty text as its centre.
    EXPECT_EQ(KeyValueStore::instance().getString(SupportRepository::cacheKey), "[]");
    EXPECT_EQ(KeyValueStore::instance().getString(SupportRepository::cacheCenterKey), "");

    // The operation's own sentence comes first and the cause after it. Opening a ticket fails for
    // want of a centre, a reply for want of a user.
    EXPECT_EQ(messageOf(failureOf(repository.openSupportTicket("technical", "d", "medium", "s"))),
        "فشل في إنشاء التذكرة: Center not found");
    EXPECT_EQ(messageOf(failureOf(repository.addTicketReply("hello", "t1"))),
        "فشل في إرسال الرد: User not logged in");
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/rpc/open_support_ticket").isEmpty());
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/support_messages").isEmpty());
}

// Checks how the nested answer becomes ticket details, and how an empty answer becomes a failure.
TEST_F(SupportRepositoryTest, DetailsComeAsTheConversationAndAMissingTicketFailsWithTheWrappedCause)
{
    TestEnvironment::setOnline(true);
    // The procedure gives a list with one ticket, and the messages are nested inside it. The
    // second message has no "created_at", to show that a missing time is accepted.
    details.insert("t1",
        QJsonArray { QJsonObject { { "id", "t1" }, { "subject", "Printer" }, { "status", "in_progress" },
            { "messages",
                QJsonArray { QJsonObject { { "sender_id", userId }, { "message", "hi" },
                                 { "created_at", "2024-03-05T12:00:00Z" } },
                    QJsonObject { { "sender_id", "admin" }, { "sender_name", "Sara" }, { "message", "on it" },
                        { "is_admin_reply", true } } } } } });
    const TicketDetails shown = await(repository.getTicketDetails("t1"));
    EXPECT_EQ(shown.subject, "Printer");
    EXPECT_EQ(shown.status, "in_progress");
    ASSERT_EQ(shown.messages.size(), 2);
    EXPECT_EQ(shown.messages[0].senderId, userId);
    // The "Z" in the text means UTC, so the result does not depend on the time zone of the
    // machine.
    EXPECT_EQ(shown.messages[0].createdAt, QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC));
    EXPECT_TRUE(shown.messages[1].isAdminReply);
    // A missing time stays empty and is not replaced by the current one.
    EXPECT_EQ(shown.messages[1].createdAt, std::nullopt);
    ASSERT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_ticket_details").size(), 1);
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_ticket_details").first().json(),
        QJsonObject({ { "p_ticket_id", "t1" } }));

    // No details were set for this id, so the procedure answers with an empty array.
    const QString missing = messageOf(failureOf(repository.getTicketDetails("nope")));
    EXPECT_TRUE(missing.startsWith("فشل في جلب تفاصيل التذكرة: ")) << missing.toStdString();
    EXPECT_EQ(missing, "فشل في جلب تفاصيل التذكرة: Ticket not found");
    // The console line has the cause with its "Exception: " prefix, while the message given to the
    // user leaves it out.
    EXPECT_TRUE(console.contains("❌ [getTicketDetails] Error: Exception: Ticket not found"));
}

// The caller passes just the text and the ticket; the sender comes from the session.
TEST_F(SupportRepositoryTest, AReplyIsARowOfTheSignedInUser)
{
    TestEnvironment::setOnline(true);
    await(repository.addTicketReply("شكراً", "t1"));
    const QJsonArray rows = fake.table("support_messages").rows();
    // An ASSERT, since first() below needs a row.
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.first().toObject();
    EXPECT_EQ(row.value("ticket_id"), "t1");
    EXPECT_EQ(row.value("sender_id"), userId);
    EXPECT_EQ(row.value("message"), "شكراً");
    EXPECT_EQ(row.value("is_admin_reply"), false);
    EXPECT_TRUE(console.contains("✅ [addTicketReply] Reply added"));

    fake.failRoute("POST", "/rest/v1/support_messages", 500);
    // The backend's wording after the prefix is left open, so just the start is compared.
    const QString failed = messageOf(failureOf(repository.addTicketReply("again", "t1")));
    EXPECT_TRUE(failed.startsWith("فشل في إرسال الرد: ")) << failed.toStdString();
}

// Three operations cannot be served from a cache, so each has its own first line, followed by the
// shared hint.
TEST_F(SupportRepositoryTest, OfflineEveryOperationButTheListFailsAtOnceWithItsTwoLineMessage)
{
    TestEnvironment::setOnline(false);
    useCentre(centerA);
    const struct
    {
        const char *name;
        // Kept as functions, so each operation runs inside the loop, under the trace with its
        // name.
        std::function<std::exception_ptr()> run;
        QString firstLine;
    } cases[] = {
        { "details", [this] { return failureOf(repository.getTicketDetails("t1")); },
            "تفاصيل التذكرة غير متاحة بدون اتصال بالإنترنت." },
        { "reply", [this] { return failureOf(repository.addTicketReply("hello", "t1")); },
            "لا يمكن إرسال الرد بدون اتصال بالإنترنت." },
        { "new ticket",
            [this] { return failureOf(repository.openSupportTicket("technical", "d", "medium", "s")); },
            "لا يمكن فتح تذكرة دعم بدون اتصال بالإنترنت." },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(messageOf(c.run()), c.firstLine + "\n" + offlineHint);
    }
    // Checked over the three operations together: they stop before sending anything and do not
    // wait for a request to fail.
    EXPECT_TRUE(fake.requests().isEmpty());
}
