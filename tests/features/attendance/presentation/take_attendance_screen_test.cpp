/*
 * Exercises the screen on which a day's session is chosen and its students are marked, from the
 * timetable through the marks to the saved rows on the backend. A test sets up a roster and a
 * timetable, opens the screen, and waits with `drive` until the state or the widgets reach the
 * expected point. From there it clicks chips and buttons and compares the texts shown with the
 * screen's state and the backend's table. The roster and timetable have to be set before the
 * screen opens, because it may pick a lone session and list its students at once. Saving leads
 * back to the log, so tests that look at saved marks begin from there.
 */
#include "features/attendance/presentation/marking_fixture.h"

#include <QAccessible>
#include <QProgressBar>

#include "features/attendance/presentation/status_chip.h"

namespace {

// Adds to the marking fixture a reader for the visible session cards, one for the marks the
// backend holds, and a ready-made saved class that several tests start from.
class TakeAttendanceTest : public AttendanceScreensTest
{
protected:
    QStringList shownSessionCards() const
    {
        QStringList ids;
        for (QWidget *card : window.findChildren<QWidget *>()) {
            if (card->objectName().startsWith("sessionCard_") && card->isVisible())
                ids << card->objectName().mid(QStringLiteral("sessionCard_").size());
        }
        // The widget tree's order says nothing about the timetable, so the ids are sorted and can
        // be compared with a plain list. The order of the cards on screen is therefore not
        // checked.
        ids.sort();
        return ids;
    }

    // Three students of Saturday's one session, the second marked late, saved; the log is shown.
    void saveThreeWithOneLate()
    {
        // Setup comes before opening: with a single slot today the screen goes straight to its
        // students, and there is no card to click.
        setRoster(students(3));
        setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
        openMarkingList();
        clickInRow("s2", "lateChip");
        click("saveAttendanceButton");
        // Reaching the log's route is the sign that the save went through, since a failed save
        // stays on the marking screen. Call this method inside `ASSERT_NO_FATAL_FAILURE`, because
        // a failure here returns only from the helper.
        ASSERT_TRUE(drive([&] { return router->location() == logRoute; }));
    }

    // The backend's marks by student.
    QMap<QString, QString> savedMarks()
    {
        // Keyed by student, so a second row for the same student would replace the first and not
        // show up as a duplicate.
        QMap<QString, QString> saved;
        for (const QJsonObject &row : fake.table("attendance").rowList())
            saved.insert(row.value("student_id").toString(), row.value("status").toString());
        return saved;
    }

    QList<Student> students(int count)
    {
        // Ids and names count from 1: a count of 3 gives s1, s2 and s3. Zero gives an empty list.
        QList<Student> list;
        for (int i = 1; i <= count; ++i)
            list << student(QString("s%1").arg(i), QString("طالب %1").arg(i));
        return list;
    }
};

} // namespace

TEST_F(TakeAttendanceTest, ARouteOpensOnTodaysSlotsOfEveryGroupAndAnArrowMovesToTheNextDay)
{
    // The slot's second argument is the weekday counted from Saturday as 0, so 1 is Sunday and 2
    // is Monday. The test's today, 17 January 2026, is a Saturday and has two slots here, so the
    // screen must offer a choice.
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات"), slot("sat-g2", 0, "g2", "فيزياء", "18:00"),
        slot("sun-g1", 1, "g1", "كيمياء"), slot("sun-g2", 1, "g2", "أحياء"),
        slot("sun-g3", 1, "g2", "عربي") });
    openMarking([&] { return markingState().availableSessions.size() == 2; });

    EXPECT_EQ(textOf("dateButton"), "17/1/2026");
    EXPECT_EQ(textOf("todayTag"), "اليوم");
    EXPECT_EQ(textOf("selectSessionHeading"), "اختر الحصة");
    // Both groups' slots appear because the route was opened without a group.
    EXPECT_EQ(shownSessionCards(), (QStringList { "sat-g1", "sat-g2" }));
    QWidget *evening = find<QWidget>("sessionCard_sat-g2");
    EXPECT_EQ(required(evening->findChild<QLabel *>("sessionDetail"), "the card's detail", evening)->text(),
        "18:00 - قاعة 1");
    EXPECT_EQ(shown("backButton"), nullptr) << "the route's screen lives in the shell, which leads back";
    // There is nothing to save before a session has been picked.
    EXPECT_EQ(shown("saveBar"), nullptr);

    click("nextDayButton");
    // Saturday has two cards and Sunday three, so the count alone shows that the new day's slots
    // have arrived.
    ASSERT_TRUE(drive([&] { return shownSessionCards().size() == 3; }));
    EXPECT_EQ(textOf("dateButton"), "18/1/2026");
    EXPECT_EQ(shown("todayTag"), nullptr);

    // A card picks its session.
    click(find<QWidget>("sessionCard_sun-g2"));
    ASSERT_TRUE(drive([&] { return isMarking(); }));
    EXPECT_EQ(markingState().selectedSession->id, "sun-g2");

    // A day without slots says so.
    click("previousDayButton");
    // Two steps back from Sunday the 18th lead past Saturday to Friday the 16th, which has no slot
    // in the timetable.
    click("previousDayButton");
    ASSERT_TRUE(drive([&] { return markingState().selectedDate.date() == QDate(2026, 1, 16); }));
    // The day's slots are read after the date changes; until then the earlier day's stay listed.
    ASSERT_TRUE(drive([&] { return shown("noSessionsText") != nullptr; }));
    EXPECT_EQ(textOf("noSessionsText"), "لا توجد حصص اليوم");
}

TEST_F(TakeAttendanceTest, PushedForAGroupWithOneSlotTodayItListsTheStudentsAtOnceAndLeadsBack)
{
    setRoster({ student("s1", "Ali"), student("s2", "Mona") });
    // Group g2 also has a slot today. If the group passed with the push were ignored, two cards
    // would be offered and no session would open by itself.
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات"), slot("sat-g2", 0, "g2", "فيزياء"),
        slot("sun-g1", 1, "g1", "كيمياء"), slot("sun-g2", 1, "g2", "أحياء") });
    open(logRoute);
    // The task is held so that the test can see when the pushed page gives its answer, which
    // happens once the back button has closed it.
    std::optional<QCoro::Task<QVariant>> answer;
    answer.emplace(router->push(takeRoute, QVariantMap { { "groupId", "g1" } }));
    ASSERT_TRUE(drive([&] { return isMarking(); }));
    settleBilling();
    EXPECT_EQ(markingState().selectedSession->id, "sat-g1");
    EXPECT_NE(shown("swipe_student_s1"), nullptr);
    EXPECT_EQ(textOf("waitingHeading"), "في الانتظار: 2 طالب");

    // Another day offers the sessions of every group.
    click("nextDayButton");
    // The group given at the push narrows the opening day only. On Sunday the sessions of g1 and
    // g2 are both listed.
    ASSERT_TRUE(drive([&] { return shownSessionCards() == QStringList { "sun-g1", "sun-g2" }; }));

    click("backButton");
    ASSERT_TRUE(drive([&] { return answer->isReady(); }));
    EXPECT_EQ(router->location(), logRoute);
}

TEST_F(TakeAttendanceTest, TheFiguresFollowTheMarksAndASaveLandsOnTheLog)
{
    // Eight students make one mark worth 12.5 percent, a value that shows which way the rate is
    // rounded.
    setRoster(students(8));
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
    openMarkingList();
    EXPECT_EQ(textOf("statsTitle"), "الإحصائيات الذكية (0 / 8 طالب)");
    EXPECT_EQ(textOf("remainingChip"), "❓ متبقي: 8");

    clickInRow("s1", "presentChip");
    EXPECT_EQ(textOf("statsTitle"), "الإحصائيات الذكية (1 / 8 طالب)");
    EXPECT_EQ(textOf("rateTag"), "نسبة الحضور: 13%") << "12.5 rounds half up";
    EXPECT_EQ(textOf("remainingChip"), "❓ متبقي: 7");
    EXPECT_EQ(textOf("presentCountChip"), "✅ الحضور: 1");
    EXPECT_EQ(textOf("waitingHeading"), "في الانتظار: 7 طالب");
    EXPECT_EQ(textOf("markedHeading"), "تم التحضير: 1 طالب")
        << "a marked student moves under the waiting ones";

    clickInRow("s2", "lateChip");
    EXPECT_EQ(textOf("lateCountChip"), "⏳ تأخير: 1");
    // Two of the eight are marked now. Had the late one counted as present, the rate would be 25%.
    EXPECT_EQ(textOf("rateTag"), "نسبة الحضور: 13%") << "late is not present";

    // This overwrites the present and late marks as well, so the absent count reaches all 8 and
    // not just the 6 still waiting.
    click("markAllAbsentButton");
    settle();
    EXPECT_EQ(textOf("absentCountChip"), "❌ الغياب: 8");
    // With nobody left to mark, the chip is hidden and does not read zero.
    EXPECT_EQ(shown("remainingChip"), nullptr);
    EXPECT_EQ(textOf("allMarkedTitle"), "تم تحضير جميع الطلاب!");
    EXPECT_TRUE(find<QProgressBar>("markedProgress")->property("complete").toBool());

    // Clearing takes all the marks away, including those made one by one, and the progress must
    // stop reading as complete.
    click("clearMarksButton");
    settle();
    EXPECT_EQ(textOf("waitingHeading"), "في الانتظار: 8 طالب");
    EXPECT_FALSE(find<QProgressBar>("markedProgress")->property("complete").toBool());
}

TEST_F(TakeAttendanceTest, SavingStoresUnmarkedStudentsAbsentAndLandsOnTheLog)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeWithOneLate());

    // Only s2 was marked. The other two were saved without a mark and must be stored as absent,
    // not left out.
    EXPECT_EQ(
        savedMarks(), (QMap<QString, QString> { { "s1", "absent" }, { "s2", "late" }, { "s3", "absent" } }));
    EXPECT_TRUE(snackBarsShown().contains("تم حفظ الحضور"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);

    // The log waited below the marking screen since it opened; it shows the day as now saved.
    auto *log = qobject_cast<AttendanceScreen *>(shown("attendanceScreen"));
    ASSERT_NE(log, nullptr);
    // The log was built before these rows existed, so seeing three records proves that it loaded
    // the day again after the save.
    ASSERT_TRUE(drive([&] { return log->bloc() && log->bloc()->state().records.size() == 3; }));
}

TEST_F(TakeAttendanceTest, ASavedMarkShowsOnItsNamedChipAndChangesThereAlone)
{
    ASSERT_NO_FATAL_FAILURE(saveThreeWithOneLate());

    // The map fills when the saved marks have been read back, which can come after the session
    // opens. Waiting for both keeps the checks from running on an unmarked list.
    openMarking([&] { return isMarking() && markingState().attendanceMap.size() == 3; });
    EXPECT_NE(shown("allMarkedMessage"), nullptr);
    EXPECT_EQ(textOf("markedHeading"), "تم التحضير: 3 طالب");
    const auto chipsOf = [this](const QString &studentId) {
        // Each chip as a screen reader finds it: its name, and "*" when it reads as checked.
        QStringList chips;
        for (const char *name : { "presentChip", "absentChip", "lateChip", "excusedChip" }) {
            // The row is looked up anew for each chip, because a mark can move a student to the
            // other section and the earlier row widget may not survive that.
            AttendanceStudentRow *shownRow = row(studentId);
            auto *chip = required(shownRow->findChild<StatusChip *>(QString::fromLatin1(name)),
                QString::fromLatin1(name), shownRow);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chip);
            chips << accessible->text(QAccessible::Name) + (accessible->state().checked ? "*" : "");
        }
        return chips;
    };
    // The star stands on the second chip for s1, who was stored as absent without being marked,
    // and on the third for s2, who was marked late.
    EXPECT_EQ(chipsOf("s1"), (QStringList { "حاضر", "غائب*", "متأخر", "بعذر" }));
    EXPECT_EQ(chipsOf("s2"), (QStringList { "حاضر", "غائب", "متأخر*", "بعذر" }));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(find<QWidget>("clearMarksButton"))->text(QAccessible::Name),
        "تفريغ الاختيارات");

    // Changing one student must move the star within that row only, and the next save must send
    // the change together with the marks read back from the backend.
    clickInRow("s1", "presentChip");
    EXPECT_EQ(chipsOf("s1"), (QStringList { "حاضر*", "غائب", "متأخر", "بعذر" }));
    EXPECT_EQ(chipsOf("s2"), (QStringList { "حاضر", "غائب", "متأخر*", "بعذر" })) << "the other marks stay";
    EXPECT_EQ(textOf("presentCountChip"), "✅ الحضور: 1");
    click("saveAttendanceButton");
    ASSERT_TRUE(drive([&] { return router->location() == logRoute; }));
    EXPECT_EQ(
        savedMarks(), (QMap<QString, QString> { { "s1", "present" }, { "s2", "late" }, { "s3", "absent" } }));
}

TEST_F(TakeAttendanceTest, AFailedSaveKeepsEveryMarkAndShowsWhy)
{
    setRoster(students(3));
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
    openMarkingList();
    clickInRow("s1", "presentChip");
    // Only the write to the attendance table is refused. The roster and timetable were read
    // before, so the screen is fully set up when the save fails.
    fake.failRoute("POST", "/rest/v1/attendance", 403,
        QJsonObject { { "code", "42501" }, { "message", "not allowed" } });
    click("saveAttendanceButton");
    ASSERT_TRUE(drive([&] { return !snackBarText().isEmpty(); }));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_EQ(snackBarText(), "لم يقبل الخادم الحضور. حُفظ الحضور على هذا الجهاز وسيُرسل عند المزامنة القادمة.")
        << "the program's own words, not the backend's";
    // The route has not changed, and the counts below show one mark and two waiting students: the
    // save did not turn the unmarked ones into absent on screen.
    EXPECT_EQ(router->location(), takeRoute);
    EXPECT_EQ(textOf("statsTitle"), "الإحصائيات الذكية (1 / 3 طالب)");
    EXPECT_EQ(textOf("waitingHeading"), "في الانتظار: 2 طالب");
    EXPECT_NE(shown("saveAttendanceButton"), nullptr) << "saving can be tried again";
}

TEST_F(TakeAttendanceTest, ASessionWithoutStudentsCountsNothing)
{
    // No roster is set, so the session opens with an empty class.
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
    openMarkingList();
    EXPECT_EQ(textOf("noStudentsText"), "لا يوجد طلاب");
    EXPECT_EQ(textOf("statsTitle"), "الإحصائيات الذكية (0 / 0 طالب)");
    // With nobody enrolled the rate has no total to divide by and must read 0%.
    EXPECT_EQ(textOf("rateTag"), "نسبة الحضور: 0%");
    EXPECT_EQ(shown("remainingChip"), nullptr);
    // Nobody is left to mark here, yet an empty class must not be presented as a finished one.
    EXPECT_FALSE(find<QProgressBar>("markedProgress")->property("complete").toBool());
}

TEST_F(TakeAttendanceTest, AMemberListThatCannotBeReadShowsWhyAndNoEmptyClass)
{
    // The students themselves are stored locally, so what fails is reading who belongs to the
    // group and not reading the people.
    StudentsLocalSource().saveStudents(students(2));
    // The group's rows on the backend lack their time stamps, and this machine keeps none of them.
    for (const char *id : { "s1", "s2" })
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", id }, { "group_id", "g1" }, { "center_id", "c1" },
                { "status", "active" }, { "enrollment_date", "2026-01-02" } });
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });

    open(takeRoute, 1280, 860);
    ASSERT_TRUE(drive([&] { return snackBarText().startsWith("Error loading students: "); }));
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    // An unreadable list must not open as an empty class, the state in which the screen says there
    // are no students. The message is the only thing the user gets.
    EXPECT_FALSE(isMarking());
    EXPECT_EQ(shown("noStudentsText"), nullptr);
    EXPECT_EQ(shown("saveAttendanceButton"), nullptr) << "nothing to save as absent";
}

TEST_F(TakeAttendanceTest, TheArrowsMoveOneCalendarDayAcrossAChangeOfTheClocks)
{
    // Both starting times are chosen so that adding 24 hours gives the wrong date. From 23:30 on
    // 23 April it would land at 00:30 on the 25th, as the 24th is an hour short. From 00:30 on 29
    // October it would land at 23:30 on that same day, which is 25 hours long.
    const struct
    {
        const char *name;
        QDateTime from;
        const char *next;
        const char *previous;
    } cases[] = {
        { "spring: midnight of Friday 24 April is skipped", QDateTime(QDate(2026, 4, 23), QTime(23, 30)),
            "24/4/2026", "22/4/2026" },
        { "autumn: the last hour of Thursday 29 October repeats",
            QDateTime(QDate(2026, 10, 29), QTime(0, 30)), "30/10/2026", "28/10/2026" },
    };
    // No slots are needed: the arrows and the date button work on a day without sessions.
    setTimetable({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock->setNow(c.from);
        // Waiting for the exact starting moment makes sure that the screen has taken up the clock
        // just set, and not the previous case's date.
        openMarking([&] { return markingState().selectedDate == c.from; });
        click("nextDayButton");
        EXPECT_EQ(textOf("dateButton"), QString::fromUtf8(c.next));
        click("previousDayButton");
        // The first step undoes the move forward and the second reaches the day before, so the
        // change of the clocks is crossed in both directions.
        click("previousDayButton");
        EXPECT_EQ(textOf("dateButton"), QString::fromUtf8(c.previous));
        EXPECT_EQ(markingState().selectedDate.time(), c.from.time()) << "the time of day stays";
        // Leaves the marking route, so the next case opens it again under its own time.
        router->go(logRoute);
        settle();
    }
}

TEST_F(TakeAttendanceTest, ThePickerOffersTheCentresYearsAndACancelSendsNothing)
{
    // Saturday has one slot, which opens by itself. Monday has two, so picking that day must bring
    // up cards instead of a student list.
    setTimetable({ slot("sat-g1", 0, "g1", "رياضيات"), slot("mon-g1", 2, "g1", "فيزياء"),
        slot("mon-g2", 2, "g2", "كيمياء") });
    openMarking([&] { return isMarking(); });

    click("dateButton");
    // An empty answer stands for cancelling. The helper returns the first and last date that the
    // picker offered, which are checked against the ten-year range.
    const auto [first, last] = answerDatePicker(std::nullopt);
    EXPECT_EQ(first, QDate(2020, 1, 1));
    EXPECT_EQ(last, QDate(2030, 1, 1));
    settle();
    EXPECT_EQ(textOf("dateButton"), "17/1/2026");
    // Cancelling keeps both the date and the open session, so marks in progress are not dropped by
    // a look at the calendar.
    EXPECT_TRUE(isMarking());

    click("dateButton");
    answerDatePicker(QDate(2026, 1, 19));
    // 19 January 2026 is a Monday. The slot of g2 is listed too, although the session open before
    // belonged to g1.
    ASSERT_TRUE(drive([&] { return shownSessionCards() == QStringList { "mon-g1", "mon-g2" }; }));
    EXPECT_EQ(textOf("dateButton"), "19/1/2026");
}
