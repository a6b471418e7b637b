/*
 * Checks how a student's billing decides whether he can be marked, through the row's chips, clicks
 * and drags and through the bulk buttons. Tests set billing rows in the fake backend, open the
 * marking list, act on a row and compare the label, the snack bars, the sound count and the marks
 * in the screen's state. Billing is read when the list opens, so rows and failures must be set
 * before openMarkingList. A blocked debtor is refused as present or late but can be marked absent,
 * while a billing that cannot be read counts as clear.
 */
#include "features/attendance/presentation/marking_fixture.h"

#include "core/l10n/app_strings.h"

namespace {

// One group's Saturday session over per-session billing (at most 4 sessions of debt) with Ali,
// Mona and Omar waiting.
class StudentRowTest : public AttendanceScreensTest
{
protected:
    void SetUp() override
    {
        billPerSession(4);
        setRoster({ student("s1", "Ali"), student("s2", "Mona"), student("s3", "Omar") });
        setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
        // Whoever the screen pushes for a payment is noted.
        router->setScreen(QStringLiteral("/payments/record"), [this](const RouteRequest &request) {
            // The student travels in the route's extra value, not in the path, so this also proves
            // that the right one was handed over.
            paymentsFor.append(request.extra.value<Student>().id);
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("paymentPage"));
            return page;
        });
    }

    // An empty string means the label is missing or hidden, which differs from a label that
    // reports 0 sessions.
    QString billingLabel(const QString &studentId) const
    {
        auto *label = row(studentId)->findChild<QLabel *>("billingLabel");
        return label && label->isVisible() ? label->text() : QString();
    }

    // The blocked dialog's texts, or none when it is not open.
    QStringList blockedDialogTexts() const
    {
        QWidget *dialog = shown("blockedStudentDialog");
        if (!dialog)
            return {};
        QStringList texts;
        // The texts are collected in this fixed order, and the expected list in the test must
        // follow it.
        for (const char *name : { "blockedTitle", "blockedStudentName", "blockedMaximum", "blockedDebt" })
            texts << required(dialog->findChild<QLabel *>(name), QString::fromLatin1(name), dialog)->text();
        return texts;
    }

    QStringList paymentsFor;
};

} // namespace

TEST_F(StudentRowTest, ABlockedDebtorIsRefusedEveryWayOfMarkingHimPresentOrLate)
{
    setBilling("s1", "blocked", 6);
    openMarkingList();
    EXPECT_EQ(billingLabel("s1"), "موقف للدين (6 حصص)");
    AttendanceStudentRow *ali = row("s1");
    // A struck-out name marks the debtor in the list before anyone tries to mark him.
    EXPECT_TRUE(required(ali->findChild<QLabel *>("studentName"), QStringLiteral("the student's name"), ali)
                    ->font()
                    .strikeOut());

    // Six tenths of the width is far enough to count as a swipe. For a row 1000 wide this gives
    // -600, a drag to the left, which is toward the end edge when the layout runs right to left.
    const int dragAway = -row("s1")->width() * 6 / 10; // toward the end edge in Arabic
    // Every way of marking him present or late has to meet the same check, so a new gesture or
    // chip belongs in this list.
    const struct
    {
        const char *name;
        std::function<void()> act;
    } attempts[] = {
        { "a click on the row", [&] { clickInRow("s1", "billingLabel"); } },
        { "the present chip", [&] { clickInRow("s1", "presentChip"); } },
        { "the late chip", [&] { clickInRow("s1", "lateChip"); } },
        { "a drag toward the end edge", [&] { dragRow("s1", dragAway); } },
    };
    for (const auto &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        // The count is taken before each attempt, so exactly one sound per refusal is required.
        const int before = sound->plays;
        attempt.act();
        ASSERT_TRUE(drive([&] { return shown("blockedStudentDialog") != nullptr; }));
        EXPECT_EQ(blockedDialogTexts(),
            (QStringList { "تسجيل حضور مرفوض!", "الطالب \"Ali\"", "• الحد الأقصى المسموح به: 4 حصص",
                "• ديون الطالب الحالية: 6 حصص" }));
        EXPECT_EQ(sound->plays, before + 1);
        click("closeBlockedButton");
        // The dialog must be gone before the next attempt, whose wait would otherwise be met by
        // this one. Closing it must also leave the student unmarked.
        ASSERT_TRUE(drive([&] { return shown("blockedStudentDialog") == nullptr; }));
        EXPECT_FALSE(markingState().attendanceMap.contains("s1"));
    }

    // Absent needs no payment.
    clickInRow("s1", "absentChip");
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::absent);
    // The four refusals above account for all four sounds, so marking him absent added none.
    EXPECT_EQ(sound->plays, 4);
}

TEST_F(StudentRowTest, QuickPaymentOpensThePaymentFormForTheStudentAndLeavesHimWaiting)
{
    setBilling("s2", "blocked", 5);
    openMarkingList();
    clickInRow("s2", "presentChip");
    ASSERT_TRUE(drive([&] { return shown("blockedStudentDialog") != nullptr; }));
    click("quickPayButton");
    ASSERT_TRUE(drive([&] { return shown("paymentPage") != nullptr; }));
    EXPECT_EQ(paymentsFor, QStringList { "s2" });
    // Going back from the payment page returns to the same marking list, with Mona still waiting
    // and her label as it was.
    router->pop();
    settle();
    EXPECT_TRUE(waitingIds().contains("s2"));
    EXPECT_EQ(billingLabel("s2"), "موقف للدين (5 حصص)") << "coming back reads nothing";

    // Paid: a refresh lists the session afresh and reads the billing again.
    fake.table("student_billing_status")
        .update("student_id", "s2",
            QJsonObject { { "payment_status", "ok" }, { "sessions_debt", 0 }, { "sessions_remaining", 8 } });
    click("refreshButton");
    // The refresh builds the list again, so the row has to be back before its billing can be
    // awaited.
    ASSERT_TRUE(drive([&] { return isMarking() && shown("swipe_student_s2"); }));
    settleBilling();
    EXPECT_EQ(billingLabel("s2"), "نشط (8 حصص)");
}

TEST_F(StudentRowTest, TheLabelAndTheCheckFollowTheBillingRow)
{
    setBilling("s1", "warning", 3);
    // Grace is given with a debt of 0 and 5 sessions in the last argument, and the label shows
    // that 5. Warning and blocked rows show the debt instead.
    setBilling("s2", "grace", 0, 5);
    // Two rows for one student and group make the read fail.
    setBilling("s3", "blocked", 9);
    setBilling("s3", "blocked", 9);
    openMarkingList();

    EXPECT_EQ(billingLabel("s1"), "تحذير مهلة (3 حصص)");
    EXPECT_EQ(billingLabel("s2"), "مهلة دفع (5 حصص)");
    // Both rows say blocked with a debt of 9, but the failed read makes the student active with 0
    // sessions.
    EXPECT_EQ(billingLabel("s3"), "نشط (0 حصص)");
    EXPECT_TRUE(std::any_of(console.cbegin(), console.cend(), [](const QString &line) {
        return line.startsWith("⚠️ Error loading billing status for student s3: ");
    }));

    clickInRow("s1", "presentChip");
    // A warning does not stop the mark: the message names the student and the 3 sessions owed, and
    // he is marked present all the same.
    EXPECT_EQ(snackBarText(),
        "⚠️ تنبيه: الطالب \"Ali\" تجاوز فترة المهلة وبحوزته دين بقيمة 3 حصص. يرجى تذكيره بالدفع.");
    EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present);

    // The warning for Ali is already counted here, so the check below sees only what the next two
    // marks add.
    const int shownBefore = int(snackBarsShown().size());
    clickInRow("s2", "lateChip");
    clickInRow("s3", "presentChip");
    EXPECT_EQ(markingState().attendanceMap.value("s2"), AttendanceStatus::late);
    EXPECT_EQ(markingState().attendanceMap.value("s3"), AttendanceStatus::present);
    EXPECT_EQ(snackBarsShown().size(), shownBefore) << "grace and clear students are marked without a word";
    // The sound belongs to refusals, so even the warning for Ali plays none.
    EXPECT_EQ(sound->plays, 0);
}

TEST_F(StudentRowTest, AFailedReadLeavesTheStudentClear)
{
    setBilling("s1", "blocked", 6);
    // The failure is set before the list opens, because that is when the billing is read.
    fake.failRoute("GET", "/rest/v1/student_billing_status", 500);
    openMarkingList();
    EXPECT_EQ(billingLabel("s1"), "نشط (0 حصص)");
    EXPECT_TRUE(std::any_of(console.cbegin(), console.cend(), [](const QString &line) {
        return line.startsWith("⚠️ Error loading billing status for student s1: ");
    }));
    clickInRow("s1", "presentChip");
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present);
}

TEST_F(StudentRowTest, ADragTowardTheEndEdgeMarksPresentAndBackAbsentInEitherLanguage)
{
    // The end edge is on the left in Arabic and on the right in English, so the same gesture has
    // opposite signs.
    const struct
    {
        const char *language;
        int endward; // the sign of a drag toward the end edge
    } cases[] = { { "ar", -1 }, { "en", 1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Language and layout direction are separate settings, and both must be in place before
        // the list is built.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        QApplication::setLayoutDirection(c.endward < 0 ? Qt::RightToLeft : Qt::LeftToRight);
        openMarkingList();
        const int width = row("s1")->width();
        // For a row 1000 wide in Arabic, s1 is dragged by -600, s2 by 600 and s3 by -100. The
        // first two go far enough to mark, while a tenth of the width does not.
        dragRow("s1", c.endward * width * 6 / 10);
        dragRow("s2", -c.endward * width * 6 / 10);
        dragRow("s3", c.endward * width / 10);
        EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present);
        EXPECT_EQ(markingState().attendanceMap.value("s2"), AttendanceStatus::absent);
        EXPECT_FALSE(markingState().attendanceMap.contains("s3"))
            << "a short drag slides back and marks nothing";
        // The next language needs a list built from the start with no marks, so the marking screen
        // is left first.
        router->go(logRoute);
        settle();
    }
    // Both settings apply to the whole application and would carry over to later tests in this
    // process. The EXPECT checks in the loop do not leave the test, so a mismatch there still gets
    // here.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

TEST_F(StudentRowTest, ASessionWithoutAGroupReadsNoBilling)
{
    setBilling("s1", "blocked", 6);
    // The empty group id leaves no student and group pair to look up, so s1 is let in despite his
    // blocked row for g1.
    setTimetable({ slot("sat-free", 0, QString(), "مراجعة") });
    openMarkingList();
    EXPECT_TRUE(billingReads().isEmpty());
    clickInRow("s1", "presentChip");
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present);
}

TEST_F(StudentRowTest, BulkPresentMarksLeaveBlockedDebtorsWaitingAfterOneBillingRequest)
{
    setBilling("s2", "blocked", 6);
    openMarkingList();
    // With no marks set, both buttons face the same three waiting students and must give the same
    // result.
    const struct
    {
        const char *button;
    } buttons[] = { { "markAllPresentButton" }, { "markRemainingButton" } };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        // Each round has to start without marks, as the second button would otherwise find only s2
        // waiting.
        click("clearMarksButton");
        settle();
        // Opening the list and the earlier round have read billing too, so the reads are compared
        // from this index on.
        const int readsBefore = int(billingReads().size());
        click(b.button);
        // Two marks are the final number, for s1 and s3, because the blocked s2 stays out. The
        // message gives the number left out, here 1.
        ASSERT_TRUE(drive([&] { return markingState().attendanceMap.size() == 2; }));
        settle();
        EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::present);
        EXPECT_EQ(markingState().attendanceMap.value("s3"), AttendanceStatus::present);
        EXPECT_EQ(waitingIds(), QStringList { "s2" });
        EXPECT_EQ(snackBarText(), "⚠️ لم يُسجَّل حضور 1 طالب موقف للدين");
        EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
        const QList<FakeRequest> reads = billingReads().mid(readsBefore);
        ASSERT_EQ(reads.size(), 1);
        // One request asks for all three students at once, so a bulk mark does not cost one read
        // per student.
        EXPECT_EQ(reads.first().param("student_id"), "in.(\"s1\",\"s2\",\"s3\")");
        EXPECT_EQ(reads.first().param("group_id"), "eq.g1");
    }

    // Marking the rest after one was set reads only those still waiting.
    click("clearMarksButton");
    settle();
    // Absent needs no billing check, so this mark is set without a dialog.
    clickInRow("s1", "absentChip");
    const int readsBefore = int(billingReads().size());
    click("markRemainingButton");
    // The two marks are s1, absent as set by hand, and s3, present from the button. The bulk mark
    // must not overwrite s1, and s2 is still held back.
    ASSERT_TRUE(drive([&] { return markingState().attendanceMap.size() == 2; }));
    EXPECT_EQ(markingState().attendanceMap.value("s1"), AttendanceStatus::absent);
    EXPECT_EQ(billingReads().mid(readsBefore).first().param("student_id"), "in.(\"s2\",\"s3\")");
}
