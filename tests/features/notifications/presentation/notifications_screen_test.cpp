/*
 * Runs the notifications page over a fake backend and checks that cards, badge and backend agree
 * after taps, refusals and marking everything. The fixture signs in, then stores six rows for that
 * user, which the page loads when it opens. A tap sends the mark and may open a route; the badge
 * is read from the centre provider and not from a widget. Cards are looked up by id each time they
 * are needed, since the list may have been rebuilt in the meantime.
 */
#include "features/notifications/presentation/notifications_screen.h"

#include <QLabel>
#include <QTest>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/notifications/bloc/notifications_cubit.h"
#include "features/notifications/data/notifications_repository.h"
#include "features/notifications/presentation/notification_card.h"
#include "support/fake_notifications.h"
#include "support/screen_test.h"

namespace {

// The signed-in administrator's inbox: four unread rows (one opening the payments screen, one
// naming a path the program does not have, one an address), one read and one that does not say.
class NotificationsScreenTest : public ScreenTest
{
protected:
    // Signing in comes before the rows, because they carry the user's id. Of the six, n1, n2, n5
    // and n6 say is_read is false; n3 has no such key and n4 is read.
    NotificationsScreenTest()
    {
        FakeNotifications::registerProcedures(fake);
        signInToCentre();
        userId = SupabaseClientManager::currentUser()->id;
        add("n1", "دفعة جديدة", "payment", false, "/payments", 1);
        add("n2", "تنبيه", "warning", false, {}, 2);
        add("n3", "بلا حالة", "info", std::nullopt, {}, 3);
        add("n4", "تم", "success", true, {}, 4);
        add("n5", "مسار مجهول", "info", false, "/nowhere", 5);
        add("n6", "عنوان خارجي", "error", false, "https://x", 6);
    }

    // An absent state or an empty route leaves its key out of the row altogether. The time is
    // counted back from the test's clock, so n1, one hour old, shows "منذ 1 ساعة".
    void add(const char *id, const char *title, const char *type, std::optional<bool> isRead,
        const QString &route, int hoursAgo)
    {
        QJsonObject row { { "id", id }, { "user_id", userId }, { "title", title }, { "body", "نص الإشعار" },
            { "type", type },
            { "created_at", clock->now().addSecs(-3600 * hoursAgo).toUTC().toString(Qt::ISODate) } };
        if (isRead)
            row.insert("is_read", *isRead);
        if (!route.isEmpty())
            row.insert("data_payload", QJsonObject { { "route", route } });
        fake.table("notifications").insert(row);
    }

    // Waits for the card of n1, so it suits only tests that keep that row.
    void openList()
    {
        open("/notifications", 1440, 900);
        ASSERT_TRUE(drive([&] { return shown("notificationsPage") && shownCard("n1"); }));
    }

    // The card shown for the notification, or nullptr while there is none.
    NotificationCard *shownCard(const QString &id) const
    {
        return qobject_cast<NotificationCard *>(shown("notificationCard_" + id));
    }
    // For places where the card has to exist: a missing one is reported by its id.
    NotificationCard *card(const QString &id) const
    {
        return required(shownCard(id), QStringLiteral("the card of notification %1").arg(id));
    }
    static QLabel *label(NotificationCard *card, const char *name)
    {
        return required(card->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), card);
    }
    // The card's state and its visible dot must agree. The result is also false while there is no
    // card, so its opposite alone does not prove that the item is read; the waits below ask for
    // the card as well.
    bool looksUnread(const QString &id) const
    {
        NotificationCard *found = shownCard(id);
        return found && found->property("unread").toBool()
            && label(found, "notificationUnreadDot")->isVisible();
    }
    // The ids sent with the single marks, in the order of the requests; marking everything uses
    // another path and is not included.
    QStringList marked() const
    {
        QStringList ids;
        for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/rpc/mark_notification_read"))
            ids << request.json().toObject().value("p_notification_id").toString();
        return ids;
    }
    // The number the centre provider holds.
    int badge() { return centerProvider().unreadNotificationsCount(); }
    void tap(const QString &id) { click(card(id)); }

    QString userId;
};

} // namespace

TEST_F(NotificationsScreenTest, ATapMarksAnUnreadItemLowersTheBadgeAndOpensOnlyTheProgramsOwnPaths)
{
    openList();
    // n1, n2, n5 and n6. n3 looks unread but is not counted, as its row does not say so.
    EXPECT_EQ(badge(), 4) << "the rows whose is_read is false";
    EXPECT_TRUE(looksUnread("n3")) << "without is_read it looks unread";
    EXPECT_FALSE(card("n4")->property("unread").toBool());
    EXPECT_FALSE(label(card("n4"), "notificationUnreadDot")->isVisible());
    EXPECT_TRUE(label(card("n1"), "notificationDetailsHint")->isVisible());
    EXPECT_FALSE(label(card("n2"), "notificationDetailsHint")->isVisible());
    EXPECT_EQ(label(card("n1"), "notificationTime")->text(), "منذ 1 ساعة");

    tap("n3");
    // Gives a request time to appear before its absence is checked; n3 was never counted, so the
    // badge must not drop either.
    settle();
    EXPECT_TRUE(marked().isEmpty());
    EXPECT_EQ(badge(), 4);

    tap("n1");
    // One tap does both: it opens the route and sends the mark, which takes the badge from 4 to 3.
    ASSERT_TRUE(drive([&] { return router->location() == "/payments"; }));
    ASSERT_TRUE(drive([&] { return badge() == 3; }));
    EXPECT_EQ(marked(), QStringList { "n1" });
    EXPECT_TRUE(fake.table("notifications").find("id", "n1")->value("is_read").toBool());
    router->pop();
    ASSERT_TRUE(drive([&] { return router->location() == "/notifications" && shownCard("n1"); }));
    // The change has to be visible on the list one returns to, not just in the backend.
    ASSERT_TRUE(drive([&] { return !looksUnread("n1"); }));

    // Neither route is opened, yet both items are marked: the badge goes from 3 to 2 and then to 1
    // while the location stays.
    for (const QString id : { "n5", "n6" }) {
        SCOPED_TRACE(id.toStdString());
        const int before = badge();
        tap(id);
        ASSERT_TRUE(drive([&] { return badge() == before - 1; }));
        ASSERT_TRUE(drive([&] { return shownCard(id) && !looksUnread(id); }));
        EXPECT_EQ(router->location(), "/notifications");
    }
    EXPECT_EQ(marked(), (QStringList { "n1", "n5", "n6" }));

    // The badge never goes below nothing.
    centerProvider().updateUnreadCount(0);
    // n2 is still unread, so marking it would take the badge from 0 to -1 if nothing held it.
    tap("n2");
    ASSERT_TRUE(drive([&] { return shownCard("n2") && !looksUnread("n2"); }));
    EXPECT_EQ(badge(), 0);
}

TEST_F(NotificationsScreenTest, AMarkTheBackendRefusesOrThatCannotBeSentLeavesTheItemAndTheBadgeAndSaysSo)
{
    openList();
    // Set without a limit on the number of requests, so it holds until clearRouteRules.
    fake.failRoute("POST", "/rest/v1/rpc/mark_notification_read", 500,
        QJsonObject { { "code", "XX000" }, { "message", "mark failed" } });
    tap("n2");
    ASSERT_TRUE(drive([&] { return snackBarText() == NotificationsCubit::markFailedMessage; }));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    // The refused mark leaves the item unread and the badge at its full 4.
    EXPECT_TRUE(looksUnread("n2"));
    EXPECT_EQ(badge(), 4);

    // Offline: the backend is out of reach, so that no answer of work still running in the
    // background tells the monitor otherwise.
    fake.clearRouteRules();
    finishRunningRequests();
    fake.goAway();
    setOnline(false);
    // Offline a mark is not sent; had the monitor not noticed yet, the refused request says so.
    const QString offline = NotificationsRepository::offlineMessage;
    // The number of messages is watched instead of their text, because the failure message from
    // the first part would satisfy a check of the text at once.
    qsizetype shownBefore = snackBarsShown().size();
    tap("n2");
    ASSERT_TRUE(drive([&] { return snackBarsShown().size() > shownBefore; }));
    EXPECT_TRUE(snackBarText() == offline || snackBarText() == NotificationsCubit::markFailedMessage)
        << snackBarText().toStdString();
    // Counted again, so that the answer to the single mark is not taken for the answer to marking
    // everything.
    shownBefore = snackBarsShown().size();
    click("notificationsMarkAllRead");
    ASSERT_TRUE(drive([&] { return snackBarsShown().size() > shownBefore; }));
    EXPECT_TRUE(snackBarText() == offline || snackBarText() == NotificationsCubit::markAllFailedMessage)
        << snackBarText().toStdString();
    EXPECT_TRUE(looksUnread("n2"));
    EXPECT_TRUE(looksUnread("n1"));
    EXPECT_EQ(badge(), 4);
    // The backend's row shows that neither attempt got through.
    EXPECT_FALSE(fake.table("notifications").find("id", "n2")->value("is_read").toBool());
}

TEST_F(NotificationsScreenTest, MarkAllReadsEveryItemAndEmptiesTheBadge)
{
    openList();
    click("notificationsMarkAllRead");
    ASSERT_TRUE(drive([&] { return badge() == 0; }));
    // All six cards, including n3, whose row had no state, and n4, which was read before. Each is
    // looked up twice per turn, as a card may be missing while the list is rebuilt.
    ASSERT_TRUE(drive([&] {
        for (const QString id : { "n1", "n2", "n3", "n4", "n5", "n6" }) {
            if (!shownCard(id) || shownCard(id)->property("unread").toBool())
                return false;
        }
        return true;
    }));
    // One request for the whole inbox, not one for each item.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/mark_all_notifications_read").size(), 1);
}

TEST_F(NotificationsScreenTest, AnEmptyInboxSaysSo)
{
    // Removes the fixture's rows before the page loads. The page is opened directly, as openList
    // would wait for n1.
    fake.table("notifications").clear();
    open("/notifications", 1440, 900);
    ASSERT_TRUE(drive([&] { return shown("notificationsEmpty"); }));
    EXPECT_EQ(find<QLabel>("emptyStateTitle")->text(), "لا توجد إشعارات جديدة");
    EXPECT_EQ(find<QLabel>("emptyStateMessage")->text(), "سنخبرك فور حدوث أي شيء مهم");
    EXPECT_EQ(badge(), 0);
}

// Written into the test-output folder "notifications": read, unread and critical items, in Arabic
// and English, light and dark.
TEST_F(NotificationsScreenTest, RendersReadUnreadAndCriticalItems)
{
    // Created at the current time, which makes it newer than the fixture's rows, and stored before
    // the first picture.
    QJsonObject critical { { "id", "n7" }, { "user_id", userId }, { "title", "مديونية متأخرة" },
        { "body", "ثلاثة طلاب تجاوزوا حد المديونية" }, { "type", "debt_alert" }, { "priority", "critical" },
        { "is_read", false }, { "created_at", clock->now().toUTC().toString(Qt::ISODate) } };
    fake.table("notifications").insert(critical);
    const QStringList files = renderAll("notifications", "notifications_list", [this]() -> QWidget * {
        // Opened again on each call, and n7 is waited for, so the critical card is on the page
        // when it is drawn.
        open("/notifications", 1280, 900);
        drive([&] { return shown("notificationsPage") && shownCard("n7"); });
        return nullptr;
    });
    // Two languages times two themes.
    EXPECT_EQ(files.size(), 4);
}
