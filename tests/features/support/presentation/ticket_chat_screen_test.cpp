/*
 * Checks the conversation page of a ticket: its banner and title, the side and sender of the
 * bubbles, sending replies, and what happens offline or with many messages. Tests add a ticket and
 * its messages to the fake backend, call openChat(), then wait for the bubbles, because openChat()
 * waits for the banner or a failure message and not for the messages. Replies are typed into the
 * box and followed through to the stored row. A separate test checks the time formats directly,
 * without a window, and puts back the program-wide language it changes.
 */
#include <QScrollArea>
#include <QScrollBar>

#include "core/l10n/app_strings.h"
#include "features/support/presentation/support_labels.h"
#include "support/scoped_time_zone.h"
#include "support_screens_fixture.h"

namespace {

class TicketChatScreenTest : public SupportScreenTest
{
protected:
    // Opens the conversation and waits until its details are drawn or their failure is told.
    void openChat(const QString &ticketId)
    {
        open(QStringLiteral("/support/") + ticketId);
        // The snack bar is the sign of a failed load. A failed ASSERT leaves this helper but not
        // the test that called it, so tests check again for what they need.
        ASSERT_TRUE(drive([this] {
            return !shown("ticketChatLoading") && (shown("ticketBanner") || !snackBarText().isEmpty());
        }));
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        // visible() sorts by height, so the texts come in reading order and can be compared with a
        // whole list at once.
        for (MessageBubble *bubble : visible<MessageBubble>())
            texts.append(labelIn(bubble, "messageText"));
        return texts;
    }
};

} // namespace

TEST_F(TicketChatScreenTest, AClosedTicketCanBeReadButNotAnswered)
{
    const struct
    {
        const char *status;
        bool answerable;
        // Of these three, closed alone hides the reply area; a resolved ticket can still be
        // answered.
        const char *label;
    } cases[] = { { "closed", false, "مغلقة" }, { "resolved", true, "تم الحل" },
        { "in_progress", true, "جاري العمل" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        // Each pass has its own ticket and route, so the messages of one status cannot appear
        // under the next.
        const QString id = QStringLiteral("ticket-") + QString::fromLatin1(c.status);
        addTicket(id, "الطابعة", c.status);
        FakeSupport::addMessage(fake, id, userId, "لا تطبع", false, "2024-03-05T10:00:00Z");
        openChat(id);
        ASSERT_TRUE(drive([this] { return messageTexts() == QStringList { "لا تطبع" }; }));
        EXPECT_EQ(bool(shown("replyArea")), c.answerable);
        EXPECT_EQ(
            find<QLabel>("ticketStatus")->text(), QStringLiteral("الحالة: ") + QString::fromUtf8(c.label));
        EXPECT_EQ(find<QLabel>("ticketChatTitle")->text(), "الطابعة");
    }
}

TEST_F(TicketChatScreenTest, TheBannerShowsTheFirstEightCharactersOfTheNumber)
{
    const struct
    {
        const char *id;
        const char *shown;
    } cases[] = { { "abc", "abc" }, { "0123456789abcdef", "01234567" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        addTicket(c.id, QString());
        openChat(c.id);
        ASSERT_TRUE(drive([this] { return shown("ticketBanner"); }));
        EXPECT_EQ(find<QLabel>("ticketNumber")->text(),
            QStringLiteral("رقم التذكرة: #") + QString::fromLatin1(c.shown));
        // The tickets here have no subject, so the title falls back to the general word for a
        // conversation.
        EXPECT_EQ(find<QLabel>("ticketChatTitle")->text(), "المحادثة");
    }
}

TEST_F(TicketChatScreenTest, OwnMessagesSitRightWithoutANameAndOthersLeftUnderTheirName)
{
    const ScopedTimeZone cairoWinter("EET-2");
    addTicket("t1", "الطابعة", "in_progress");
    fake.table("users").insert(QJsonObject { { "id", "u-mona" }, { "full_name", "منى عادل" } });
    // Five kinds of sender. The second message is flagged as support but has the user's own id,
    // and it must still count as own: the sender decides, not the flag. Another person's support
    // message goes under the support team's name, u-mona under the name in the users table, and
    // u-gone, who has no row there, under the general word for a user.
    FakeSupport::addMessage(fake, "t1", userId, "رسالتي", false, "2024-03-05T10:00:00Z");
    FakeSupport::addMessage(fake, "t1", userId, "رسالتي بصفة الدعم", true, "2024-03-05T10:05:00Z");
    FakeSupport::addMessage(fake, "t1", "admin-1", "نعمل عليها", true, "2024-03-05T12:00:00Z");
    FakeSupport::addMessage(fake, "t1", "u-mona", "وأنا كذلك", false, "2024-03-05T12:30:00Z");
    FakeSupport::addMessage(fake, "t1", "u-gone", "بلا اسم", false, "2024-03-05T13:00:00Z");
    openChat("t1");
    ASSERT_TRUE(drive([this] { return messageTexts().size() == 5; }));

    const QList<MessageBubble *> bubbles = visible<MessageBubble>();
    const struct
    {
        bool own;
        QString sender;
        QString time;
    } expected[] = {
        { true, "(none)", "12:00 م" },
        { true, "(none)", "12:05 م" },
        { false, "الدعم الفني", "02:00 م" },
        { false, "منى عادل", "02:30 م" },
        { false, "مستخدم", "03:00 م" },
    };
    const QWidget *list = find<QScrollArea>("ticketMessages")->viewport();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bubbles[i]->isOwn(), expected[i].own);
        EXPECT_EQ(labelIn(bubbles[i], "messageSender"), expected[i].sender);
        EXPECT_EQ(labelIn(bubbles[i], "messageTime"), expected[i].time);
        // Right and left of the screen, although the page reads right to left.
        const QRect onList(bubbles[i]->mapTo(list, QPoint(0, 0)), bubbles[i]->size());
        if (expected[i].own)
            EXPECT_GT(onList.left(), list->width() - onList.right());
        else
            EXPECT_LT(onList.left(), list->width() - onList.right());
        EXPECT_LE(bubbles[i]->width(), window.width() * 4 / 5);
    }
}

TEST_F(TicketChatScreenTest, AReplyIsSentTrimmedAndABlankOrFailedOneKeepsTheBox)
{
    addTicket("t1", "الطابعة");
    openChat("t1");
    // Spaces and a line break alone are blank once trimmed, so nothing may be sent.
    typeLines("replyField", "   \n ");
    click("sendReplyButton");
    settle();
    EXPECT_EQ(requestsTo("POST", "/rest/v1/support_messages"), 0);
    EXPECT_TRUE(find<QWidget>("sendReplyButton")->isEnabled());

    fake.failRoute("POST", "/rest/v1/support_messages", 500);
    typeLines("replyField", "هل من جديد؟");
    click("sendReplyButton");
    ASSERT_TRUE(drive([this] { return snackBarText().startsWith("فشل الإرسال: "); }));
    // The text has two prefixes, one for the failed sending and one for the failed reply inside
    // it, followed by the cause.
    EXPECT_TRUE(snackBarText().startsWith("فشل الإرسال: فشل في إرسال الرد: "))
        << snackBarText().toStdString();
    EXPECT_EQ(find<QPlainTextEdit>("replyField")->toPlainText(), "هل من جديد؟");
    // Waited for, not checked at once, because the button may come back a moment after the message
    // is shown.
    EXPECT_TRUE(drive([this] { return find<QWidget>("sendReplyButton")->isEnabled(); }));

    fake.clearRouteRules();
    // typeLines() empties the box first, so the text kept from the failed attempt is replaced and
    // not doubled.
    typeLines("replyField", "  هل من جديد؟ ");
    click("sendReplyButton");
    ASSERT_TRUE(drive([this] { return messageTexts() == QStringList { "هل من جديد؟" }; }));
    EXPECT_EQ(find<QPlainTextEdit>("replyField")->toPlainText(), "");
    const QJsonArray rows = fake.table("support_messages").rows();
    // One row in total: neither the blank nor the failed attempt left anything behind in the
    // table.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value("message"), "هل من جديد؟");
    EXPECT_EQ(rows.first().toObject().value("sender_id"), userId);
    EXPECT_TRUE(visible<MessageBubble>().first()->isOwn());
}

TEST_F(TicketChatScreenTest, AReplySentFromTheKeyboardLeavesTheKeyboardInTheBox)
{
    addTicket("t1", "الطابعة");
    openChat("t1");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *reply = find<QPlainTextEdit>("replyField");
    QWidget *send = find<QWidget>("sendReplyButton");
    typeLines("replyField", "هل من جديد؟");
    // The focus is put on the button so that Space presses it. After sending it must be back in
    // the box, ready for the next line.
    send->setFocus(Qt::TabFocusReason);
    QTest::keyClick(send, Qt::Key_Space);
    ASSERT_TRUE(drive([this] { return messageTexts() == QStringList { "هل من جديد؟" }; }));
    EXPECT_EQ(QApplication::focusWidget(), reply)
        << "the keyboard is on "
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing");
}

TEST_F(TicketChatScreenTest, OfflineOpeningSaysTheDetailsNeedTheNetwork)
{
    addTicket("t1", "الطابعة");
    // Every answer in, and the backend gone, so that no late answer turns the program online again:
    // an answer already on its way is taken in before the verdict, not after it.
    finishRunningRequests();
    fake.goAway();
    settle();
    setOnline(false);
    ASSERT_FALSE(NetworkMonitor::instance().isOnline());
    openChat("t1");
    ASSERT_TRUE(drive([this] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarText().toStdString(),
        "فشل في جلب التفاصيل: تفاصيل التذكرة غير متاحة بدون اتصال بالإنترنت.\n"
        "يرجى التحقق من اتصالك والمحاولة مجدداً.");
    EXPECT_FALSE(shown("ticketBanner"));
    // No details were loaded, so no closed status is known, and the reply area stays visible.
    EXPECT_TRUE(shown("replyArea"));
    EXPECT_EQ(find<QLabel>("ticketChatTitle")->text(), "المحادثة");
    // The program refuses before asking: the details procedure was not called.
    EXPECT_EQ(requestsTo("POST", "/rest/v1/rpc/get_ticket_details"), 0);
}

TEST_F(TicketChatScreenTest, ALongConversationOpensScrolledToTheNewestMessage)
{
    addTicket("t1", "الطابعة");
    // Even numbers come from support and odd ones from the user. The number is also the minute,
    // padded to two digits, so message 7 is stamped 10:07 and the order by time is the order of
    // the numbers.
    for (int i = 0; i < 30; ++i)
        FakeSupport::addMessage(fake, "t1", i % 2 ? userId : "admin-1", QStringLiteral("رسالة %1").arg(i),
            i % 2 == 0, QStringLiteral("2024-03-05T10:%1:00Z").arg(i, 2, 10, QLatin1Char('0')));
    openChat("t1");
    QScrollBar *bar = find<QScrollArea>("ticketMessages")->verticalScrollBar();
    ASSERT_TRUE(drive([&] {
        // The check for a maximum above 0 matters: before the layout is done both values are 0 and
        // would already be equal.
        return messageTexts().size() == 30 && bar->maximum() > 0 && bar->value() == bar->maximum();
    })) << bar->value()
        << " of " << bar->maximum();
}

TEST(SupportLabelsTime, TheMorningAndAfternoonMarkersAreTheLanguagesOwn)
{
    // The current locale is shared by the whole program. The loop uses EXPECT and not ASSERT, so a
    // failed case still reaches the line that restores it.
    const QLocale before = AppStrings::currentLocale();
    const struct
    {
        const char *language;
        const char *at;
        const char *time;
        const char *dateTime;
    } cases[] = {
        { "ar", "2024-03-05T09:05:00", "09:05 ص", "2024/03/05 09:05 ص" },
        { "ar", "2024-03-05T14:30:00", "02:30 م", "2024/03/05 02:30 م" },
        { "en", "2024-03-05T09:05:00", "09:05 AM", "2024/03/05 09:05 AM" },
        { "en", "2024-03-05T14:30:00", "02:30 PM", "2024/03/05 02:30 PM" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.at);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        // The text has no zone, so it is read as local time and the result does not depend on the
        // machine's zone: 14:30 gives 02:30 with the afternoon marker anywhere.
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(c.at), Qt::ISODate);
        EXPECT_EQ(SupportLabels::time(at), QString::fromUtf8(c.time));
        EXPECT_EQ(SupportLabels::dateTime(at), QString::fromUtf8(c.dateTime));
    }
    AppStrings::setCurrentLocale(before);
}
