/*
 * Drives the desk's student picker with mouse and keys and checks whom it lists, how its search
 * narrows the list and whom it hands back. The tests first seed prices and students, and payments
 * where they matter, then sign in, open the desk and open the picker over it. The rows are read as
 * plain names, so their order is compared too. A choice is read from the desk's selectedStudent,
 * because the picker itself is gone once it has answered.
 */
#include <QApplication>

#include "features/payments/data/payment_repository.h"
#include "quick_desk_fixture.h"
#include "support/keyboard_user.h"

namespace {

using QuickPickerFlow = QuickDeskTest;

// firstSecondary is given both to a price and to students, so the grade filter finds a match;
// thirdSecondary is given to a price only, so that filter finds nobody.
const QString thirdSecondary = QStringLiteral("الصف الثالث الثانوي");
const QString firstSecondary = QStringLiteral("الصف الأول الثانوي");

// The month is fixed to January 2026: day 15 serves as today and day 3 as earlier in the same
// month. A payment of the month before has to be dated by hand.
QDateTime onDay(int day, int hour = 10)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, 0));
}

} // namespace

// A paid session counts for its own day only, a paid subscription for its whole month. So the same
// date, 3 January, takes Sara off the list but leaves Omar on it, and Hany's December subscription
// no longer counts.
TEST_F(QuickPickerFlow, OffersOnlyStudentsWhoHaveNotPaidAndReturnsTheOneChosen)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    addStudent("s3", "Omar");
    addStudent("s4", "Mona");
    addStudent("s5", "Hany");
    // Ali paid a session today; Sara this month's subscription; Omar a session earlier this month;
    // Hany's subscription is last month's.
    addBackendPayment("s1", 50, onDay(15, 9), QStringLiteral("حصة مباشر: Math"));
    addBackendPayment("s2", 400, onDay(3), QStringLiteral("اشتراك شهر: Math"));
    addBackendPayment("s3", 50, onDay(3), QStringLiteral("حصة مباشر: Math"));
    addBackendPayment(
        "s5", 400, QDateTime(QDate(2025, 12, 20), QTime(10, 0)), QStringLiteral("اشتراك شهر: Math"));
    signInToCentre(centre);
    // Mona only owes today's session: a charge is no payment.
    Payment charge;
    charge.studentId = "s4";
    charge.studentName = "Mona";
    charge.amount = 50;
    charge.status = PaymentStatus::pending;
    charge.dueDate = onDay(15, 9);
    // The charge goes in before the desk opens, so it is already there when the picker works out
    // who has paid.
    await(otherDesk.getPayments());
    await(otherDesk.addPayment(charge));
    openDesk();

    openPicker();
    ASSERT_NE(picker(), nullptr);
    // The names keep the order in which the students were added, with Ali and Sara left out.
    EXPECT_EQ(pickerNames(), (QStringList { "Omar", "Mona", "Hany" }));
    EXPECT_EQ(
        picker()->size(), QSize(QuickStudentPickerDialog::boxWidth, QuickStudentPickerDialog::boxHeight));
    EXPECT_FALSE(find<QLabel>("pickerFilterLine")->isVisible()) << "the price has no grade";
    // last() needs a list with something in it, so the test stops here if the roster was never
    // asked for.
    ASSERT_FALSE(rosterCalls.isEmpty());
    EXPECT_EQ(rosterCalls.last().value("p_limit").toInt(), 1000);

    choosePickerStudent("Mona");
    // The lines below go through the selected student, so the test cannot go on without one.
    ASSERT_TRUE(desk()->selectedStudent());
    EXPECT_EQ(desk()->selectedStudent()->id, "s4");
    EXPECT_EQ(labelText("studentBoxTitle"), "Mona");
    // Mona was added without a phone; the text expected here is the default one, 0100 followed by
    // her id.
    EXPECT_EQ(labelText("studentBoxPhone"), QStringLiteral("📱 0100s4"));

    // Closing the picker chooses nobody; the clear button lets the student go.
    openPicker();
    click("pickerCloseButton");
    // Events are driven until the dialog is gone, so the desk is read after the closing has taken
    // full effect.
    drive([this] { return picker() == nullptr; });
    EXPECT_EQ(desk()->selectedStudent()->id, "s4");
    click("clearStudentButton");
    EXPECT_FALSE(desk()->selectedStudent());
}

// The grade filter has three states: narrowed to the price's grade, lifted while text is typed,
// and replaced by the whole list when the grade has no students. The last holds only until the
// first typing.
TEST_F(QuickPickerFlow, NarrowsToThePricesGradeAndFallsBackToEveryoneOnlyAtFirst)
{
    addPrice("p1", "Math", QJsonObject { { "grade_level", thirdSecondary } });
    addPrice("p2", "Bio", QJsonObject { { "grade_level", firstSecondary } });
    addStudent("s1", "Ali", firstSecondary);
    addStudent("s2", "Sara", QStringLiteral("الصف الثاني الثانوي"));
    addStudent("s3", "Omar", firstSecondary);
    signInToCentre(centre);
    openDesk();

    // A price with a grade is listed as its name and the grade joined by a bullet, so the entry is
    // built from the same constant as the price.
    choose("priceSelector", QStringLiteral("Bio • ") + firstSecondary);
    openPicker();
    EXPECT_EQ(pickerNames(), (QStringList { "Ali", "Omar" }));
    EXPECT_EQ(labelText("pickerFilterLine"),
        QStringLiteral("تم الفلتار تلقائياً لطلاب (") + firstSecondary
            + QStringLiteral(") - اكتب للبحث في كل المراحل"));
    // All three names contain an "a". Sara is in another grade than the price, so her row shows
    // that the filter no longer applies.
    type("pickerSearchField", "a");
    EXPECT_EQ(pickerNames(), (QStringList { "Ali", "Sara", "Omar" })) << "typing searches every grade";
    EXPECT_TRUE(labelText("pickerFilterLine").isEmpty());
    click("pickerCloseButton");
    drive([this] { return picker() == nullptr; });

    choose("priceSelector", QStringLiteral("Math • ") + thirdSecondary);
    openPicker();
    EXPECT_EQ(pickerNames(), (QStringList { "Ali", "Sara", "Omar" })) << "nobody of that grade: everyone";
    EXPECT_FALSE(labelText("pickerFilterLine").isEmpty());
    // Typing and then clearing the text brings the grade filter back, now without the fall-back:
    // the list is empty and the filter line is filled again.
    type("pickerSearchField", "x");
    type("pickerSearchField", "");
    EXPECT_TRUE(pickerNames().isEmpty()) << "after typing there is no fall-back";
    EXPECT_EQ(labelText("pickerEmptyText"), QStringLiteral("لا يوجد طلاب مطابقين للبحث"));
    EXPECT_FALSE(labelText("pickerFilterLine").isEmpty());
}

TEST_F(QuickPickerFlow, FindsByAnyCaseOfTheNameOrAnyRunOfThePhone)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali", firstSecondary, "01012345678");
    addStudent("s2", "Sara", firstSecondary, "01198765432");
    addStudent("s3", "Khalid", firstSecondary, "01234000000");
    signInToCentre(centre);
    openDesk();
    openPicker();

    // "ALI" is also found inside Khalid, and "2345" lies in the middle of 01012345678 only. "s1"
    // is an id, which is not searched, and an empty text lists everyone.
    const struct
    {
        const char *typed;
        QStringList names;
    } cases[] = {
        { "ALI", { "Ali", "Khalid" } },
        { "sar", { "Sara" } },
        { "2345", { "Ali" } },
        { "s1", {} },
        { "", { "Ali", "Sara", "Khalid" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The picker stays open through all the cases, so each text has to take the place of the
        // one before.
        type("pickerSearchField", QString::fromLatin1(c.typed));
        EXPECT_EQ(pickerNames(), c.names);
    }
}

TEST_F(QuickPickerFlow, KeysTypedRightAfterOpeningLandInTheSearchField)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    signInToCentre(centre);
    openDesk();

    // Only the dialog's existence is awaited here, not its students, so the keys below may arrive
    // while the roster is still loading.
    click(find<QWidget>("studentBox"));
    drive([this] { return picker() != nullptr; });
    QApplication::processEvents();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), "pickerSearchField");
    // A barcode reader types the phone as keys.
    QTest::keyClicks(focused, "0100s2");
    drive([this] { return picker() && !picker()->isLoading(); });
    // The typed text must survive the loading and be applied to the list that arrives: 0100s2 is
    // Sara's phone.
    EXPECT_EQ(find<QLineEdit>("pickerSearchField")->text(), "0100s2");
    EXPECT_EQ(pickerNames(), QStringList { "Sara" });
}

// The desk's picker done without a mouse, from the search field it opens with (the keys
// themselves are PickerKeys', tested with it).
TEST_F(QuickPickerFlow, IsCompletedByKeysAlone)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    addStudent("s3", "Omar");
    signInToCentre(centre);
    openDesk();

    // The phone leaves Omar alone in the list, so Return takes him straight from the field. Tab
    // enters the list with the first row current, so Down moves on to Sara, the second; Down from
    // the field itself only reaches the first row, Ali.
    const struct
    {
        const char *name;
        const char *typed;
        QList<Qt::Key> keys;
        const char *chosen;
    } ways[] = {
        { "a barcode reader's phone and Return", "0100s3", { Qt::Key_Return }, "Omar" },
        { "Tab to the list, an arrow and Space", "", { Qt::Key_Tab, Qt::Key_Down, Qt::Key_Space }, "Sara" },
        { "Down from the field and Return", "", { Qt::Key_Down, Qt::Key_Return }, "Ali" },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The student chosen by the previous way is let go first; otherwise a way that chose
        // nobody would still find a student on the desk.
        if (desk()->selectedStudent())
            click("clearStudentButton");
        openPicker();
        // The focus lands in the field once the first frame is up.
        ASSERT_TRUE(drive([] { return KeyboardUser::focusedName() == "pickerSearchField"; }));
        ASSERT_TRUE(KeyboardUser::press(QString::fromLatin1(way.typed), way.keys)) << "nothing had the focus";
        EXPECT_TRUE(drive([this] { return picker() == nullptr; })) << "the picker stayed open";
        ASSERT_TRUE(desk()->selectedStudent()) << "nobody was chosen";
        EXPECT_EQ(desk()->selectedStudent()->name, QString::fromLatin1(way.chosen));
    }
}

// The row the arrows reached is drawn as a hovered one, with a ring: a user of the keyboard sees
// where it is.
TEST_F(QuickPickerFlow, TheRowTheKeyboardIsOnIsMarked)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    signInToCentre(centre);
    openDesk();
    openPicker();
    auto *list = find<QListView>("pickerList");
    // visualRect is in the viewport's coordinates, so the viewport is what gets grabbed. The
    // images are compared pixel for pixel.
    const auto rowImage = [list](int row) {
        return list->viewport()->grab(list->visualRect(list->model()->index(row, 0))).toImage();
    };
    // Taken before any key is pressed, this is the unmarked look that both later images are
    // compared with.
    const QImage plainFirst = rowImage(0);
    ASSERT_TRUE(drive([] {
        return QApplication::focusWidget()
            && QApplication::focusWidget()->objectName() == "pickerSearchField";
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle(50);
    EXPECT_TRUE(rowImage(0) != plainFirst) << "the first row looks as before";
    // The first Down has moved from the field to the first row, so this one goes to the list
    // itself and moves the mark to the second row.
    QTest::keyClick(list, Qt::Key_Down);
    settle(50);
    EXPECT_TRUE(rowImage(0) == plainFirst) << "the first row kept its mark";
}
