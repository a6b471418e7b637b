/*
 * Drives the students list of a group's details page against the fake backend, clicking cards,
 * menus and dialogs as a user would. Each test puts its groups, members and fees into the backend
 * first and opens the page afterwards, so what the cards show has come through the page's own
 * loading. An action is then judged from both sides: by the notice and the cards that remain, and,
 * where enrolments change, by the rows the backend holds. Waits between the steps matter, because
 * answers and reloads arrive after the click that caused them.
 */
#include <QPushButton>

#include "features/groups/presentation/group_details/group_details_fixture.h"
#include "features/groups/presentation/group_details/group_transfer_dialog.h"
#include "features/groups/presentation/smart_enrollment_dialog.h"

namespace {

// The students tab of group "g1" of "math".
class GroupStudentsTabTest : public GroupDetailsTest
{
protected:
    // Filters by status because leaving a group keeps the enrolment row: a withdrawn student stays
    // in the table as "withdrawn", so counting rows by group alone would still include them.
    QList<QJsonObject> activeMembers(const QString &groupId)
    {
        QList<QJsonObject> active;
        for (const QJsonObject &row : fake.table("student_group_enrollments").findAll("group_id", groupId)) {
            if (row.value("status") == "active")
                active.append(row);
        }
        return active;
    }
};

// Covers each fee state and a student with no fee at all. A paid card shows the total, the others
// show what remains, and a remainder of zero shows no amount: "s3" is pending with 0 and gets an
// empty text. The collect button goes with a remainder above zero, so "s2" and "s4" have it.
TEST_F(GroupStudentsTabTest, EachCardShowsTheMonthsFeeMark)
{
    addGroup(mathGroup());
    const struct
    {
        const char *id, *name, *status;
        double total, remaining;
        QString mark, amount;
        Tone tone;
        bool collect;
    } cases[] = {
        { "s1", "أحمد", "paid", 300, 0, "مدفوع", "جنيه 300", Tone::green, false },
        { "s2", "بسمة", "partial", 300, 120.4, "جزئي", "متبقي: جنيه 120", Tone::orange, true },
        { "s3", "كريم", "pending", 0, 0, "معلق", "", Tone::red, false },
        { "s4", "دينا", "overdue", 200, 200, "معلق", "متبقي: جنيه 200", Tone::red, true },
        { "s5", "عمر", nullptr, 0, 0, "معلق", "", Tone::red, false },
    };
    for (const auto &c : cases) {
        addMember(c.id, c.name);
        // "s5" has a null status and so gets no fee row; its card must come out the same as the
        // pending one of "s3".
        if (c.status)
            setPayment(c.id, c.status, c.total, c.remaining);
    }
    openPage(mathGroup());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GroupStudentCard *shownCard = card(c.name);
        // Stops here when a card is missing, since the lines below search inside it.
        ASSERT_NE(shownCard, nullptr);
        EXPECT_EQ(textIn(shownCard, "studentAvatar"), QString(c.name).left(1));
        EXPECT_EQ(textIn(shownCard, "paymentMark"), c.mark);
        EXPECT_EQ(requiredChild<QLabel>(shownCard, "paymentMark")->property("tone").toInt(), int(c.tone));
        EXPECT_EQ(textIn(shownCard, "paymentAmount"), c.amount);
        // Looks for the button's existence, not its visibility, so a card that merely hides it
        // would fail.
        EXPECT_EQ(shownCard->findChild<QWidget *>("quickCollectButton") != nullptr, c.collect);
    }
}

TEST_F(GroupStudentsTabTest, AWithdrawalAsksFirstThenReloadsWithoutTheStudent)
{
    addGroup(mathGroup());
    addMember("s1", "أحمد");
    addMember("s2", "بسمة");
    openPage(mathGroup());

    chooseInMenu(card("أحمد"), "withdrawAction");
    EXPECT_EQ(waitForLabel("withdrawQuestion")->text(), "هل أنت متأكد من سحب الطالب أحمد من المجموعة؟");
    click("withdrawCancel");
    settle();
    // Both enrolments are still active: opening the question and cancelling it must write nothing.
    EXPECT_EQ(activeMembers("g1").size(), 2);

    // A withdrawal the backend refuses leaves the student listed.
    fake.failRoute("PATCH", "/rest/v1/student_group_enrollments", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied" } }, 1);
    chooseInMenu(card("أحمد"), "withdrawAction");
    // Only the start of the notice is compared, as the rest carries the error's own detail.
    const QString refused = noticeAfter([&] { click(waitFor("withdrawConfirm")); });
    EXPECT_TRUE(refused.startsWith("فشل سحب الطالب: ")) << qPrintable(refused);
    EXPECT_EQ(cardNames().size(), 2);

    // The refusal was set up for a single request, so the same steps succeed now without the route
    // being restored.
    chooseInMenu(card("أحمد"), "withdrawAction");
    EXPECT_EQ(noticeAfter([&] { click(waitFor("withdrawConfirm")); }), "تم سحب الطالب بنجاح");
    // The cards are read only after the reload; right after the notice they could still be the old
    // ones.
    waitUntilLoaded();
    EXPECT_EQ(cardNames(), QStringList { "بسمة" });
    EXPECT_EQ(fake.table("student_group_enrollments").find("student_id", "s1")->value("status"), "withdrawn");
}

TEST_F(GroupStudentsTabTest, ATransferGoesToAnotherGroupOfTheSubjectOnce)
{
    addGroup(mathGroup());
    Group full = mathGroup("g2", 1, 1);
    full.groupName = "مجموعة الأحد";
    full.dayOfWeek = 1;
    full.startTime = "10:00";
    addGroup(full);
    Group open = mathGroup("g4");
    open.groupName = "مجموعة الثلاثاء";
    open.dayOfWeek = 3;
    addGroup(open);
    // Differs from "g1" in its course, so it must be missing from the targets, as must "g1"
    // itself.
    Group physics = mathGroup("g3");
    physics.courseId = "physics";
    addGroup(physics);
    addMember("s1", "أحمد");
    // Takes the one place in "g2", which is then full at 1/1, the numbers the refusal quotes.
    addMember("s9", "سلمى", "g2");
    openPage(mathGroup());

    chooseInMenu(card("أحمد"), "transferAction");
    auto *dialog = qobject_cast<GroupTransferDialog *>(waitFor("transferDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(label("transferQuestion"), "نقل الطالب أحمد إلى مجموعة:");
    QStringList targets;
    for (QPushButton *entry : dialog->findChildren<QPushButton *>()) {
        if (entry->objectName().startsWith("transferTarget_"))
            targets.append(entry->text());
    }
    // Both lists are sorted because the order in which the buttons are found is not under test.
    targets.sort();
    QStringList expected { "مجموعة الأحد\nالأحد 10:00", "مجموعة الثلاثاء\nالثلاثاء 16:00" };
    expected.sort();
    EXPECT_EQ(targets, expected);

    // The full group refuses; the dialog stays for another choice.
    const std::shared_ptr<FakeGate> target = fake.holdRoute("GET", "/rest/v1/groups", 1);
    click("transferTarget_g2");
    // The held request keeps the transfer unfinished, which is the only time the other targets can
    // be seen disabled. Without the gate the answer might already have enabled them again.
    EXPECT_FALSE(find<QWidget>("transferTarget_g4")->isEnabled());
    ASSERT_TRUE(drive([&] { return target->waiting() == 1; }));
    target->release();
    drive([&] { return !snackBarsShown().isEmpty() && snackBarsShown().last().startsWith("فشل النقل: "); });
    settle();
    EXPECT_EQ(snackBarText(), "فشل النقل: عذراً، المجموعة ممتلئة (1/1). يرجى اختيار مجموعة أخرى.");
    ASSERT_TRUE(shown("transferDialog"));
    EXPECT_TRUE(find<QWidget>("transferTarget_g4")->isEnabled());
    EXPECT_EQ(activeMembers("g1").size(), 1);

    EXPECT_EQ(noticeAfter([&] { click("transferTarget_g4"); }), "تم نقل الطالب بنجاح");
    waitUntilLoaded();
    EXPECT_EQ(shown("transferDialog"), nullptr);
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_EQ(label("studentsEmptyTitle"), "لا يوجد طلاب في هذه المجموعة");
    // Exactly one active row in "g4" shows that the refused try and the successful one together
    // enrolled the student once.
    ASSERT_EQ(activeMembers("g4").size(), 1);
    EXPECT_EQ(activeMembers("g4").first().value("student_id"), "s1");
}

// The other group belongs to physics, so the list of targets would be empty; a notice takes the
// place of a dialog with nothing to choose.
TEST_F(GroupStudentsTabTest, TheOnlyGroupOfItsSubjectHasNowhereToTransferTo)
{
    addGroup(mathGroup());
    Group physics = mathGroup("g3");
    physics.courseId = "physics";
    addGroup(physics);
    addMember("s1", "أحمد");
    openPage(mathGroup());
    chooseInMenu(card("أحمد"), "transferAction");
    drive([&] { return !snackBarsShown().isEmpty(); });
    EXPECT_EQ(snackBarText(), "لا توجد مجموعات أخرى لنفس المادة");
    EXPECT_EQ(shown("transferDialog"), nullptr);
}

TEST_F(GroupStudentsTabTest, ClosingTheFeeDeskReloadsTheMarks)
{
    addGroup(mathGroup());
    addMember("s2", "بسمة");
    setPayment("s2", "partial", 300, 120);
    QList<QVariantMap> deskRequests;
    // A bare widget stands in for the desk and records what the page hands over. The list is
    // captured by reference, so the route may only be opened while this test runs.
    router->setScreen(QStringLiteral("/quick-collection"), [&](const RouteRequest &request) {
        deskRequests.append(request.extra.toMap());
        auto *desk = new QWidget;
        desk->setObjectName(QStringLiteral("deskPage"));
        return desk;
    });
    openPage(mathGroup());

    click(requiredChild<QWidget>(card("بسمة"), "quickCollectButton"));
    drive([&] { return router->location() == "/quick-collection"; });
    ASSERT_EQ(deskRequests.size(), 1);
    EXPECT_EQ(deskRequests.first().value("subjectName"), "رياضيات");
    EXPECT_EQ(deskRequests.first().value("studentId"), "s2");

    // The fee is taken at the desk, which closes without a result.
    paymentRows = QJsonArray { QJsonObject {
        { "student_id", "s2" }, { "invoice_status", "paid" }, { "total_amount", 300 }, { "remaining", 0 } } };
    // Going back passes no result, so the page has to reload on the return itself and cannot wait
    // for a reported payment.
    router->pop();
    // The order of the conditions matters: the reload may leave no cards for a while, so the page
    // and the list are checked before a card is looked up.
    drive([&] {
        return page && page->isVisible() && !page->state().isLoading() && !cards().isEmpty()
            && textIn(card("بسمة"), "paymentMark") == "مدفوع";
    });
    EXPECT_EQ(textIn(card("بسمة"), "paymentAmount"), "جنيه 300");
    EXPECT_EQ(card("بسمة")->findChild<QWidget *>("quickCollectButton"), nullptr);
}

TEST_F(GroupStudentsTabTest, AnEmptyGroupOffersToEnrolStudents)
{
    addGroup(mathGroup());
    openPage(mathGroup());
    EXPECT_EQ(label("studentsEmptyTitle"), "لا يوجد طلاب في هذه المجموعة");
    click("addStudentButton");
    auto *dialog = qobject_cast<SmartEnrollmentDialog *>(waitFor("smartEnrollmentDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->group().id, "g1");
    // The first dialog has to be gone, or the last wait could find it again and pass without the
    // floating button doing anything.
    dialog->reject();
    settle();
    // The floating button opens it from every tab.
    showTab(2);
    click("enrollStudentButton");
    EXPECT_NE(waitFor("smartEnrollmentDialog"), nullptr);
}

} // namespace
