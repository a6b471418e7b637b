/*
 * Works the barcode desk through the keyboard and compares what it shows with the attendance rows
 * and the sync queue on this machine. A test prepares the caches, calls openDesk() and then
 * scan(), which types into whatever holds the focus, so a desk that lost its focus fails the
 * checks. The fixture is offline from the start, so outcomes come from cached data alone.
 */
#include "features/attendance/presentation/desk_fixture.h"

#include "core/theme/tone_colors.h"

namespace {

using FastBarcodeScreenTest = DeskTest;

// A missing card gives an empty style, so the colour check that follows fails instead of reading
// through a null pointer.
QString cardStyle(const QWidget *card)
{
    return card ? card->styleSheet() : QString();
}

} // namespace

TEST_F(FastBarcodeScreenTest, ACodeTypedIntoTheFocusShowsWhetherTheStudentOwes)
{
    openDesk();
    EXPECT_EQ(shownText("noRecentResults"), "لا توجد مسوحات سابقة اليوم");
    EXPECT_EQ(find<QComboBox>("groupSelector")->currentText(), "Math A");
    EXPECT_EQ(find<QAbstractButton>("dateField")->text(), "2026-01-15");
    EXPECT_EQ(QApplication::focusWidget(), input());

    // The two scans cover both kinds of code: "STD-s1" is Ali's student code, while "s2" is Mona's
    // id.
    scan("STD-s1");
    EXPECT_EQ(shownText("resultName"), "Ali Hassan");
    EXPECT_EQ(shownText("outcomeMessage"), paidMessage);
    EXPECT_TRUE(cardStyle(shown("resultCard")).contains(ToneColors::of(Tone::green).strong.name()));
    // The input must be empty and focused again after a scan, or the next code would be appended
    // to this one or typed elsewhere.
    EXPECT_TRUE(input()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), input());

    scan("s2");
    EXPECT_EQ(shownText("resultName"), "منى علي");
    EXPECT_EQ(shownText("outcomeMessage"), debtorMessage);
    EXPECT_TRUE(cardStyle(shown("resultCard")).contains(ToneColors::of(Tone::orange).strong.name()));
    // The newest result comes first, so Mona, scanned second, stands above Ali.
    EXPECT_EQ(recentNames(), (QStringList { "منى علي", "Ali Hassan" }));
    EXPECT_EQ(shown("noRecentResults"), nullptr);
    const QList<QLabel *> times = desk()->findChildren<QLabel *>("recentTime");
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times.first()->text(), "10:00");

    // Offline: both check-ins are kept here and wait for the backend.
    const QList<AttendanceData> rows = database->attendance().select();
    ASSERT_EQ(rows.size(), 2);
    for (const AttendanceData &row : rows) {
        // The session id of a desk check-in is the id of the selected group: "g1" is Math A.
        EXPECT_EQ(row.sessionId, "g1");
        EXPECT_EQ(row.status, "present");
    }
    EXPECT_FALSE(sync->queue().operations().isEmpty());
}

TEST_F(FastBarcodeScreenTest, BlankCodesUnknownCodesAndRepeatsWriteNothing)
{
    openDesk();
    scan("STD-s1");

    // Spaces: the shown outcome stays and nothing reaches the check-in.
    QTest::keyClicks(input(), "   ");
    QTest::keyClick(input(), Qt::Key_Return);
    settle();
    EXPECT_EQ(shownText("resultName"), "Ali Hassan");
    EXPECT_EQ(input()->text(), "   ");
    // The desk left the three spaces in place, so they are cleared here; otherwise the next code
    // would be typed behind them.
    input()->clear();

    scan("NOPE-9");
    EXPECT_EQ(shownText("outcomeMessage"), "الطالب غير موجود ككود أو غير مسجل في نظام المعلم: NOPE-9");
    EXPECT_TRUE(cardStyle(shown("errorCard")).contains(ToneColors::of(Tone::red).strong.name()));
    EXPECT_EQ(recentNames(), QStringList { "Ali Hassan" });

    // The same student later that day: refused, nothing written a second time.
    settle(5'000);
    // Counted just before the repeat, so a difference afterwards can come only from the second
    // scan. The queue already holds what the first check-in put there.
    const qsizetype queued = sync->queue().operations().size();
    scan("STD-s1");
    EXPECT_EQ(shownText("outcomeMessage"),
        "⚠️ تم تسجيل حضور الطالب (Ali Hassan) اليوم بالفعل");
    EXPECT_NE(shown("errorCard"), nullptr);
    EXPECT_EQ(database->attendance().select().size(), 1);
    EXPECT_EQ(sync->queue().operations().size(), queued);
    EXPECT_EQ(recentNames(), QStringList { "Ali Hassan" });
}

TEST_F(FastBarcodeScreenTest, WithoutGroupsEveryCodeAsksForOne)
{
    // Replaces the two groups cached by the fixture, and must come before the desk opens and fills
    // its selector.
    GroupsLocalSource().saveGroups({});
    openDesk();
    EXPECT_EQ(find<QComboBox>("groupSelector")->count(), 0);
    for (const QString code : { "STD-s1", "s2" }) {
        QTest::keyClicks(QApplication::focusWidget(), code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_EQ(snackBarText(), "الرجاء اختيار المجموعة أولاً");
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
        // A code refused for want of a group is removed from the input, unlike the blank one, so
        // "s2" is not typed behind "STD-s1".
        EXPECT_TRUE(input()->text().isEmpty());
    }
    // Still the initial state: neither code got as far as processing.
    EXPECT_NE(desk()->bloc().state().as<FastBarcodeInitial>(), nullptr);
    EXPECT_TRUE(database->attendance().select().isEmpty());
    // The bar leaves after 4 seconds; the reader's input has kept the focus throughout.
    settle(4'500);
    EXPECT_EQ(SnackBar::current(&window), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), input());
}

TEST_F(FastBarcodeScreenTest, TheReadersInputTakesTheFocusBack)
{
    openDesk();
    auto *groups = find<QComboBox>("groupSelector");
    // What a click on the drop-down does to the focus.
    groups->setFocus(Qt::MouseFocusReason);
    EXPECT_NE(QApplication::focusWidget(), input());
    settle(FastBarcodeAttendanceScreen::refocusDelayMs);
    EXPECT_EQ(QApplication::focusWidget(), input());

    // The same holds for another widget and another focus reason, here Tab instead of the mouse.
    find<QWidget>("dateField")->setFocus(Qt::TabFocusReason);
    settle(FastBarcodeAttendanceScreen::refocusDelayMs);
    EXPECT_EQ(QApplication::focusWidget(), input());
}

TEST_F(FastBarcodeScreenTest, AnotherGroupOrDateCountsForLaterCodesOnly)
{
    openDesk();
    scan("STD-s1");

    choose("groupSelector", "Physics");
    click("dateField");
    const auto [first, last] = answerDatePicker(QDate(2026, 1, 10));
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    EXPECT_EQ(find<QAbstractButton>("dateField")->text(), "2026-01-10");
    // The picker has closed; the desk is the active window again.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle(5'000);
    // Ali was checked in above, yet this scan is accepted, because both the group and the day now
    // differ from the first one.
    scan("STD-s1");
    EXPECT_EQ(shownText("outcomeMessage"), paidMessage);

    QList<AttendanceData> rows = database->attendance().select();
    // Sorting by date makes the order certain: the later scan, for 10 January, becomes rows[0] and
    // the earlier one, for 15 January, rows[1].
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.date < b.date; });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].sessionId, "g2");
    // A picked day is stored at midnight, while the untouched date of the first scan carries the
    // clock's time, 10:00.
    EXPECT_EQ(rows[0].date.toLocalTime(), QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    EXPECT_EQ(rows[1].sessionId, "g1");
    EXPECT_EQ(rows[1].date.toLocalTime(), QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
}

TEST_F(FastBarcodeScreenTest, TheListKeepsTheTwentyNewestResults)
{
    QList<Student> many;
    // One student more than the list holds: after 21 scans "Student 1" has dropped out, leaving 21
    // down to 2.
    for (int i = 1; i <= 21; ++i) {
        many << student(QString("n%1").arg(i), QString("Student %1").arg(i));
        addMember("g1", many.last().id);
    }
    StudentsLocalSource().saveStudents(many);
    openDesk();
    for (const Student &s : many)
        scan(s.id);
    const QStringList names = recentNames();
    ASSERT_EQ(names.size(), FastBarcodeAttendanceScreen::maxRecentResults);
    EXPECT_EQ(names.first(), "Student 21");
    EXPECT_EQ(names.last(), "Student 2");
}
