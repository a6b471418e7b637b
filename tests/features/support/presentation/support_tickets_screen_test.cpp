/*
 * Checks the ticket list and its new-ticket dialog from the outside: what the cards show, how the
 * cached list is refreshed, where the keyboard goes and what a submitted form sends. Tests seed
 * the fake backend first, then openList() loads the screen and openDialog() opens the form on top
 * of it. The list is cached under a time stamp in the key-value store, so a row added after the
 * first load stays unseen until that stamp is removed or a ticket is opened through the dialog.
 * Focus tests activate the window before they press keys.
 */
#include <QComboBox>
#include <QLineEdit>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"
#include "support/scoped_time_zone.h"
#include "support_screens_fixture.h"

namespace {

class SupportTicketsScreenTest : public SupportScreenTest
{
protected:
    // Opens the list and waits until it is drawn: its cards, or the empty state.
    void openList()
    {
        open(QStringLiteral("/support"));
        // Both halves are needed: the loading sign must be gone and something must be drawn in its
        // place. An instant in which neither is shown does not count as an open list.
        ASSERT_TRUE(drive([this] {
            return !shown("supportLoading")
                && (shown("supportEmptyState") || !visible<TicketCard>().isEmpty());
        }));
    }

    QDialog *openDialog()
    {
        click("newTicketButton");
        // The result of the wait is not looked at here. If the dialog never appears, shown() gives
        // null, the cast passes null on, and required() receives it with the name to report.
        drive([this] { return shown("createTicketDialog"); });
        return required(qobject_cast<QDialog *>(shown("createTicketDialog")), "the new-ticket dialog");
    }

    static QLabel *label(TicketCard *card, const char *name)
    {
        return required(card->findChild<QLabel *>(name), QStringLiteral("QLabel \"%1\"").arg(name), card);
    }

    QStringList cardSubjects() const
    {
        QStringList subjects;
        for (TicketCard *card : visible<TicketCard>())
            subjects.append(
                required(card->findChild<ElidedLabel *>("ticketSubject"), "the ticket's subject", card)
                    ->fullText());
        return subjects;
    }
};

QString colourOf(Tone tone)
{
    // HexArgb gives "#aarrggbb", the form in which the chip's style sheet is searched. The
    // priority label is searched with plain name(), which gives "#rrggbb"; the two forms are not
    // interchangeable in a text search.
    return ToneColors::of(tone).strong.name(QColor::HexArgb);
}

} // namespace

TEST_F(SupportTicketsScreenTest, StatusesAndPrioritiesShowTheirLabelsInTheirColours)
{
    // The last case uses a status and a priority the program has no label for: both appear as the
    // raw backend word in grey.
    const struct
    {
        const char *status;
        const char *priority;
        QString chip;
        Tone chipTone;
        QString priorityText;
        Tone priorityTone;
    } cases[] = {
        { "open", "low", "مفتوحة", Tone::blue, "منخفضة", Tone::green },
        { "in_progress", "medium", "جاري العمل", Tone::orange, "متوسطة", Tone::blue },
        { "resolved", "high", "تم الحل", Tone::green, "عالية", Tone::orange },
        { "closed", "urgent", "مغلقة", Tone::grey, "عاجلة", Tone::red },
        { "waiting", "critical", "waiting", Tone::grey, "critical", Tone::grey },
    };
    // Newest first: the first case is the newest ticket.
    int day = 28;
    // The status doubles as the ticket id, so the ticketId() check below also proves the order.
    // The days run 28, 27, 26, 25, 24, which puts cases[i] at cards[i].
    for (const auto &c : cases)
        addTicket(QString::fromLatin1(c.status), QString::fromLatin1(c.status), c.status, c.priority,
            QStringLiteral("2024-03-%1T09:00:00Z").arg(day--));
    openList();
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 5; }));

    const QList<TicketCard *> cards = visible<TicketCard>();
    for (int i = 0; i < 5; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.status);
        EXPECT_EQ(cards[i]->ticketId(), QString::fromLatin1(c.status));
        const auto *chip = label(cards[i], "ticketStatusChip");
        EXPECT_EQ(chip->text(), c.chip);
        EXPECT_TRUE(chip->styleSheet().contains("color: " + colourOf(c.chipTone)))
            << chip->styleSheet().toStdString();
        const auto *priority = label(cards[i], "ticketPriority");
        EXPECT_EQ(priority->text(), c.priorityText);
        EXPECT_TRUE(priority->styleSheet().contains(ToneColors::of(c.priorityTone).strong.name()));
    }
    const QPixmap unknownIcon = label(cards[4], "ticketPriorityIcon")->pixmap();
    // Drawn with the card's own pixel ratio, as the images compare equal only when their size in
    // real pixels is the same too.
    const QPixmap question = AppIcons::pixmap(
        AppIcon::question, 16, ToneColors::of(Tone::grey).strong, cards[4]->devicePixelRatioF());
    EXPECT_EQ(unknownIcon.toImage(), question.toImage());
}

TEST_F(SupportTicketsScreenTest, AMissingSubjectAndTheDateReadInTheMachinesZone)
{
    // In this POSIX notation the sign is reversed: "EET-2" is two hours ahead of UTC. 12:00Z
    // therefore reads 14:00, shown as 02:00 with the afternoon marker. The zone is set before the
    // list is opened, because the dates are formatted when the cards are drawn.
    const ScopedTimeZone cairoWinter("EET-2");
    addTicket("t1", QString(), "open", "medium", "2024-03-05T12:00:00Z");
    addTicket("t2", "بدون تاريخ", "open", "medium", "not a date");
    openList();
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 2; }));
    EXPECT_EQ(cardSubjects(), (QStringList { "بدون تاريخ", "بدون عنوان" }));
    const QList<TicketCard *> cards = visible<TicketCard>();
    EXPECT_EQ(labelIn(cards[1], "ticketDate"), "2024/03/05 02:00 م");
    EXPECT_EQ(labelIn(cards[0], "ticketDate"), "(none)");
}

TEST_F(SupportTicketsScreenTest, TheEmptyListInvitesANewTicketAndACardOpensTheConversation)
{
    openList();
    EXPECT_TRUE(shown("supportEmptyState"));

    addTicket("t1", "الطابعة");
    // The list read a minute ago is still fresh: only a new ticket makes it ask again.
    open(QStringLiteral("/search"));
    openList();
    // The ticket t1 is already in the backend, so an empty list here proves that the cached answer
    // was used.
    EXPECT_TRUE(shown("supportEmptyState"));

    // Without its time stamp the cached list no longer counts as fresh, and the next opening reads
    // the backend.
    KeyValueStore::instance().remove(QStringLiteral("support_tickets_cache_time"));
    open(QStringLiteral("/search"));
    openList();
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 1; }));
    click(visible<TicketCard>().first());
    EXPECT_TRUE(drive([this] { return router->location() == "/support/t1"; }));
}

TEST_F(SupportTicketsScreenTest, TabMeetsEveryTicketBeforeTheNewTicketButton)
{
    addTicket("t1", "الطابعة", "open", "medium", "2024-03-05T12:00:00Z");
    // One day newer than t1, so t2 is the first card and t1 the last. Tab is expected to go t2,
    // t1, button.
    addTicket("t2", "الشبكة", "open", "medium", "2024-03-06T12:00:00Z");
    openList();
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 2; }));
    // Qt reports a focus widget only for the active window; without this wait the checks below
    // could read null.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QList<TicketCard *> cards = visible<TicketCard>();
    QWidget *button = find<QWidget>("newTicketButton");

    cards.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards.first(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cards.last());
    // Keys are sent to whichever widget holds the focus now, as a real keyboard would do, so the
    // next step starts from where the last Tab really ended.
    QWidget *focused = required(QApplication::focusWidget(), "the focused control after the first ticket");
    QTest::keyClick(focused, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button) << "Tab from the last ticket";
    focused = required(QApplication::focusWidget(), "the focused control after the last ticket");
    QTest::keyClick(focused, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), cards.last()) << "Shift+Tab from the button";
}

// Coming back from a ticket with the keyboard leaves it on the list, also when the list read again
// draws its cards anew, instead of on the sidebar.
TEST_F(SupportTicketsScreenTest, BackFromATicketTheKeyboardIsOnTheTickets)
{
    addTicket("t1", "الطابعة", "open", "medium", "2024-03-05T12:00:00Z");
    openList();
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 1; }));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto focusedName = [] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QStringLiteral("nothing");
    };
    visible<TicketCard>().first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(required(QApplication::focusWidget(), "the focused ticket"), Qt::Key_Return);
    ASSERT_TRUE(drive([this] { return router->location() == "/support/t1" && shown("ticketBanner"); }));
    // Space is pressed on the focused widget further down, so the focus must have reached the back
    // button first; otherwise the key would go to another control.
    ASSERT_TRUE(drive([&] { return focusedName() == "backButton"; })) << qPrintable(focusedName());

    // A reply meanwhile changes the ticket, so the list comes back drawn anew.
    addTicket("t2", "الشبكة", "open", "medium", "2024-03-06T12:00:00Z");
    // Makes the list read the backend on return. With two tickets instead of one the cards are
    // drawn anew, and the card that had the focus before cannot simply be given it back.
    KeyValueStore::instance().remove(QStringLiteral("support_tickets_cache_time"));
    QTest::keyClick(required(QApplication::focusWidget(), "the back button"), Qt::Key_Space);
    ASSERT_TRUE(drive([this] { return router->location() == "/support"; }));
    settle();
    QWidget *list = find<QWidget>("supportTicketsScreen");
    // Any visible widget inside the list screen is accepted. The rule tested is that the focus
    // stays within the screen, not which card receives it.
    EXPECT_TRUE(drive([&] {
        QWidget *focused = QApplication::focusWidget();
        return focused && list->isAncestorOf(focused) && focused->isVisible();
    })) << "the keyboard is on "
        << qPrintable(focusedName());
}

TEST_F(SupportTicketsScreenTest, TheDialogStartsOnTechnicalAndMediumAndRefusesBlankTexts)
{
    openList();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(find<QComboBox>("ticketCategory")->currentText(), "مشكلة تقنية");
    EXPECT_EQ(find<QComboBox>("ticketPriorityChoice")->currentText(), "متوسطة");
    EXPECT_EQ(find<QComboBox>("ticketCategory")->count(), 4);
    // The dialog words the highest priority more strongly than the card does, where the same level
    // reads "عاجلة".
    EXPECT_EQ(find<QComboBox>("ticketPriorityChoice")->itemText(3), "عاجلة جداً");

    // Three spaces are not empty text, but they count as blank. The description is filled in, so
    // just the subject may show an error.
    type("ticketSubjectField", "   ");
    typeLines("ticketDescriptionField", "الطابعة لا تعمل");
    click("sendTicketButton");
    // Gives a request time to go out before the checks that none was sent; without it they could
    // pass too early.
    settle();
    EXPECT_TRUE(shown("ticketSubjectError"));
    EXPECT_EQ(find<QLabel>("ticketSubjectError")->text(), "مطلوب");
    EXPECT_FALSE(shown("ticketDescriptionError"));
    EXPECT_EQ(requestsTo("POST", "/rest/v1/rpc/open_support_ticket"), 0);
    EXPECT_TRUE(shown("createTicketDialog"));

    click("cancelTicketButton");
    EXPECT_TRUE(drive([this] { return !shown("createTicketDialog"); }));
    EXPECT_EQ(requestsTo("POST", "/rest/v1/rpc/open_support_ticket"), 0);
}

TEST_F(SupportTicketsScreenTest, AnOpenedTicketClosesTheDialogAndTheListAsksTheBackendAgain)
{
    openList();
    // Counted after the first load, so that the comparison at the end sees just the reads caused
    // by sending the ticket.
    const int readsBefore = requestsTo("GET", "/rest/v1/support_tickets");
    ASSERT_NE(openDialog(), nullptr);
    choose("ticketCategory", "استفسار مالي");
    choose("ticketPriorityChoice", "عالية");
    // The spaces around the subject and the space and line break around the description must be
    // gone from the request below, while the chosen Arabic labels arrive as the codes "financial"
    // and "high".
    type("ticketSubjectField", "  فاتورة مكررة  ");
    typeLines("ticketDescriptionField", " ظهرت الفاتورة مرتين \n");
    click("sendTicketButton");

    ASSERT_TRUE(drive([this] { return !shown("createTicketDialog"); }));
    EXPECT_EQ(snackBarText(), "تم إرسال التذكرة بنجاح");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    const QList<FakeRequest> opened = fake.requestsTo("POST", "/rest/v1/rpc/open_support_ticket");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().json(),
        QJsonObject({ { "p_center_id", "c1" }, { "p_subject", "فاتورة مكررة" },
            { "p_description", "ظهرت الفاتورة مرتين" }, { "p_priority", "high" },
            { "p_category", "financial" } }));
    ASSERT_TRUE(drive([this] { return visible<TicketCard>().size() == 1; }));
    EXPECT_EQ(cardSubjects(), QStringList { "فاتورة مكررة" });
    // Exactly one more read: the new ticket sets the cache aside although it is still fresh, and
    // the list is not fetched twice.
    EXPECT_EQ(requestsTo("GET", "/rest/v1/support_tickets"), readsBefore + 1);
}

TEST_F(SupportTicketsScreenTest, OfflineTheDialogSaysSoAndKeepsWhatWasTyped)
{
    openList();
    ASSERT_NE(openDialog(), nullptr);
    // Every answer in, and the backend gone, so that no late answer turns the program online again.
    finishRunningRequests();
    fake.goAway();
    setOnline(false);
    ASSERT_FALSE(NetworkMonitor::instance().isOnline());
    type("ticketSubjectField", "الطابعة");
    typeLines("ticketDescriptionField", "لا تطبع");
    click("sendTicketButton");
    ASSERT_TRUE(drive([this] { return snackBarText().startsWith("فشل: "); }));
    EXPECT_EQ(snackBarText().toStdString(),
        "فشل: لا يمكن فتح تذكرة دعم بدون اتصال بالإنترنت.\n"
        "يرجى التحقق من اتصالك والمحاولة مجدداً.");
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_TRUE(shown("createTicketDialog"));
    EXPECT_EQ(find<QLineEdit>("ticketSubjectField")->text(), "الطابعة");
    EXPECT_EQ(find<QPlainTextEdit>("ticketDescriptionField")->toPlainText(), "لا تطبع");
    // The button works again after the failure, so the user can retry with the text still in the
    // fields.
    EXPECT_TRUE(find<QWidget>("sendTicketButton")->isEnabled());
    // The refusal comes from the program itself: no request for a new ticket reached the backend.
    EXPECT_EQ(requestsTo("POST", "/rest/v1/rpc/open_support_ticket"), 0);
}
