/*
 * Plays a user's work on the timetable against the fake backend: changing weeks, filtering by
 * grade, cancelling, restoring, deleting and adding slots, online and offline. The screen tests
 * seed rows, sign in, open the schedule and click, then compare cards, snack bars, stored rows or
 * queued operations. Steps inside a test build on each other, since each action starts from the
 * state the last one left. Widgets are found by object name and Arabic texts are compared
 * literally, so renaming a widget or rewording a text has to be matched here. Only the week label
 * test calls the calendar directly, without a screen.
 */
#include <QPushButton>

#include "core/l10n/app_strings.h"
#include "features/schedule/presentation/schedule_calendar.h"
#include "platform/console.h"
#include "schedule_screen_fixture.h"
#include "shared/widgets/elided_label.h"

namespace {

using ScheduleScreenView = ScheduleScreenTest;

const QString primaryOne = QStringLiteral("الصف الأول الابتدائي");
const QString prepOne = QStringLiteral("الصف الأول الإعدادي");

// Builds a local time, which is Cairo's only while a ScopedTimeZone for it is alive. The default
// of noon keeps the date well away from midnight.
QDateTime cairoTime(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

TEST(ScheduleWeekLabel, NamesSaturdayToThursdayByCalendarDates)
{
    // Has to come before the table, whose times are built in the local zone.
    const ScopedTimeZone cairo("Africa/Cairo");
    // A label runs from Saturday to the Thursday five days later, and a Friday still belongs to
    // the week that began the Saturday before. From Sunday 13 December 2026 the week starts on the
    // 12th; offset 1 moves the start to the 19th, and five days on gives the 24th.
    const struct
    {
        const char *name;
        QDateTime now;
        int offset;
        const char *label;
    } cases[] = {
        { "a Sunday", cairoTime(2026, 12, 13), 0, "12/12 - 17/12" },
        { "the next week", cairoTime(2026, 12, 13), 1, "19/12 - 24/12" },
        { "the week before", cairoTime(2026, 12, 13), -1, "5/12 - 10/12" },
        { "the Saturday itself", cairoTime(2026, 12, 12), 0, "12/12 - 17/12" },
        { "the Friday that ends it", cairoTime(2026, 12, 18), 0, "12/12 - 17/12" },
        { "back across the new year", cairoTime(2027, 1, 3), -1, "26/12 - 31/12" },
        { "a week starting in January", cairoTime(2027, 1, 3), 0, "2/1 - 7/1" },
        // A day of 23 hours lies ahead: seven spans of 24 hours would land on Sunday.
        { "over the spring change", cairoTime(2026, 4, 18, 23, 30), 1, "25/4 - 30/4" },
        // A day of 25 hours lies behind: seven spans of 24 hours would land on Friday.
        { "over the autumn change", cairoTime(2026, 10, 31, 23, 30), -1, "24/10 - 29/10" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScheduleCalendar::weekRange(c.now, c.offset), QString::fromUtf8(c.label));
    }
}

TEST_F(ScheduleScreenView, WithoutACentreShowsOnlyTheNotice)
{
    signInWithoutCentre();
    open(QStringLiteral("/schedule"));
    EXPECT_EQ(label("noCentreText"), QStringLiteral("لم يتم العثور على بيانات الحساب"));
    // bloc() is also null when the screen is not shown at all, so it is the notice checked above
    // that proves the screen was reached.
    EXPECT_EQ(bloc(), nullptr);
    EXPECT_EQ(shown("scheduleGrid"), nullptr);
}

TEST_F(ScheduleScreenView, TheWeekSelectorMovesTheLabelOnly)
{
    // Set before the screen opens, since the label is worked out from the clock. This is a Sunday,
    // so the current week starts the day before, on 12/12.
    clock->setNow(cairoTime(2026, 12, 13, 9));
    addCourse("math", "Math");
    addSlot("s1");
    signIn();
    openSchedule();
    EXPECT_EQ(label("weekLabel"), QStringLiteral("12/12 - 17/12"));
    click("nextWeekButton");
    EXPECT_EQ(label("weekLabel"), QStringLiteral("19/12 - 24/12"));
    click("previousWeekButton");
    // The first click back only undoes the step forward (19/12 to 12/12); this second one reaches
    // the week before, 5/12.
    click("previousWeekButton");
    EXPECT_EQ(label("weekLabel"), QStringLiteral("5/12 - 10/12"));
    EXPECT_EQ(subjectsIn(0, "10:00"), QStringList { "s1" }) << "every week shows the same grid";

    // A reload keeps the chosen week.
    andWaitForTheTimetable([&] { click("refreshButton"); });
    EXPECT_EQ(label("weekLabel"), QStringLiteral("5/12 - 10/12"));
}

TEST_F(ScheduleScreenView, PlacesSlotsByStartHourAndCountsThemAll)
{
    addCourse("math", "Math");
    // The start hour alone picks the row: 22:45 goes to the 22:00 cell and 08:05 to the 08:00
    // cell. A long slot such as "early", which runs until 12:30, is still one card in one cell.
    addSlot("late", { { "day_of_week", "monday" }, { "start_time", "22:45" }, { "end_time", "23:30" } });
    addSlot("early", { { "day_of_week", "sunday" }, { "start_time", "08:05" }, { "end_time", "12:30" } });
    // This slot and "night" start in hours the grid has no row for, 07 and 23. They are not drawn
    // but still count.
    addSlot("dawn", { { "start_time", "07:30" }, { "end_time", "08:30" } });
    addSlot("night", { { "start_time", "23:00" }, { "end_time", "23:45" } });
    addSlot("a", { { "day_of_week", "friday" }, { "start_time", "14:00" }, { "end_time", "15:00" } });
    addSlot("b",
        { { "day_of_week", "friday" }, { "start_time", "14:30" }, { "end_time", "15:30" },
            { "classroom_id", QJsonValue() } });
    // Ends after midnight, so its end reads earlier than its start; it is placed by the start like
    // the others.
    addSlot("wrapped", { { "day_of_week", "tuesday" }, { "start_time", "22:00" }, { "end_time", "00:15" } });
    signIn();
    openSchedule();

    // Seven rows were added; five of them are drawn below, because the badge counts slots and not
    // cards.
    EXPECT_EQ(label("sessionCountBadge"), QStringLiteral("7 حصة مجدولة"));
    EXPECT_EQ(subjectsIn(2, "22:00"), QStringList { "late" });
    EXPECT_EQ(subjectsIn(1, "08:00"), QStringList { "early" });
    EXPECT_EQ(subjectsIn(6, "14:00"), (QStringList { "a", "b" }))
        << "two slots of one hour stack in list order";
    QStringList drawn;
    for (SessionCard *shownCard : allCards())
        drawn.append(shownCard->session().id);
    EXPECT_FALSE(drawn.contains("dawn"));
    EXPECT_FALSE(drawn.contains("night"));
    EXPECT_EQ(drawn.size(), 5);
    // A free cell carries the button that starts a new slot, and a cell with cards does not.
    EXPECT_NE(cell(0, "10:00")->findChild<QPushButton *>("emptyCell"), nullptr);
    EXPECT_EQ(cell(6, "14:00")->findChild<QPushButton *>("emptyCell"), nullptr);

    // Times on the 12-hour clock.
    auto timesOf = [this](const QString &id) {
        // The full text is read because an elided label may draw a shortened one in a narrow card.
        SessionCard *shownCard = card(id);
        return required(shownCard->findChild<ElidedLabel *>("sessionTimes"),
            QStringLiteral("the card's times"), shownCard)
            ->fullText();
    };
    // The edges of the 12-hour clock: 12:30 is already afternoon and keeps its 12, while 00:15
    // becomes 12:15 in the morning.
    EXPECT_EQ(timesOf("early"), QStringLiteral("8:05 ص - 12:30 م"));
    EXPECT_EQ(timesOf("wrapped"), QStringLiteral("10:00 م - 12:15 ص"));
}

TEST_F(ScheduleScreenView, GradeChipsFilterTheGridButNotTheCount)
{
    addCourse("math", "Math");
    addCourse("sci", "Science");
    addSlot("p", { { "grade_level", primaryOne } });
    addSlot("q", { { "grade_level", prepOne }, { "day_of_week", "sunday" } });
    // Without a grade this slot adds no chip and is drawn only while no grade is chosen. Its own
    // subject gives the legend a second entry.
    addSlot("none", { { "day_of_week", "monday" }, { "course_id", "sci" } });
    signIn();
    openSchedule();

    QStringList chips;
    for (QPushButton *chip : find<QWidget>("gradeChips")->findChildren<QPushButton *>("gradeChip"))
        chips.append(chip->text());
    // The two names part at the letter after the last article: إ is U+0625 and ا is U+0627, so in
    // code point order the preparatory grade sorts first.
    EXPECT_EQ(chips, (QStringList { prepOne, primaryOne })) << "compared as texts, preparatory comes first";
    EXPECT_TRUE(find<QPushButton>("allGradesChip")->isChecked());

    // Looks the chip up anew on each call, so no pointer is kept across a click that might rebuild
    // the chips.
    auto chip = [this](const QString &grade) -> QPushButton * {
        for (QPushButton *button : find<QWidget>("gradeChips")->findChildren<QPushButton *>("gradeChip")) {
            if (button->text() == grade)
                return button;
        }
        throw MissingWidget(
            QStringLiteral("a grade chip reading \"%1\"").arg(grade), find<QWidget>("gradeChips"));
    };
    click(chip(prepOne));
    EXPECT_EQ(allCards().size(), 1);
    EXPECT_EQ(subjectsIn(1, "10:00"), QStringList { "q" });
    EXPECT_TRUE(chip(prepOne)->isChecked());
    EXPECT_EQ(label("sessionCountBadge"), QStringLiteral("3 حصة مجدولة"));
    // Only "q", a Math slot, is drawn now, so Science in the legend shows that the filter does not
    // reach it.
    QStringList legend;
    for (QLabel *entry : find<QWidget>("subjectLegend")->findChildren<QLabel *>("legendChip"))
        legend.append(entry->text());
    EXPECT_EQ(legend.size(), 2) << "the legend lists every subject";

    click(chip(prepOne));
    EXPECT_EQ(allCards().size(), 3) << "the selected chip clicked again shows all";
    click(chip(primaryOne));
    EXPECT_EQ(allCards().size(), 1);
    click("allGradesChip");
    EXPECT_EQ(allCards().size(), 3);
}

TEST_F(ScheduleScreenView, WithoutGradesOrSubjectsTheChipsAndLegendStayAway)
{
    // A slot with neither course nor grade leaves nothing to build chips or a legend from. No
    // course is added either, which is why the add dialog is refused below.
    addSlot("s1", { { "course_id", QJsonValue() } });
    signIn();
    openSchedule();
    EXPECT_EQ(shown("gradeChips"), nullptr);
    EXPECT_EQ(shown("subjectLegend"), nullptr);

    click("addSessionButton");
    settle();
    EXPECT_EQ(addDialog(), nullptr);
    EXPECT_EQ(snackBarText(), QStringLiteral("الرجاء إضافة مواد أولاً"));
    // A free cell is the second way to the add dialog and has to be held to the same rule as the
    // button.
    click(cell(3, "09:00")->findChild<QPushButton *>("emptyCell"));
    settle();
    EXPECT_EQ(addDialog(), nullptr);
}

TEST_F(ScheduleScreenView, CancelAndRestoreAskFirstAndReportOnceStored)
{
    setOnline(true);
    addCourse("math", "Math");
    addSlot("s1", { { "grade_level", primaryOne } });
    signIn();
    openSchedule();
    // Started after the screen has loaded, so it captures the lines of the actions below and not
    // those of opening.
    ConsoleCapture console;

    click(card("s1"));
    settle();
    ASSERT_NE(shown("sessionDetailsDialog"), nullptr);
    EXPECT_EQ(label("sessionDetailsWhen"), QStringLiteral("السبت | 10:00 - 11:00"));
    QStringList tiles;
    for (QLabel *value : find<QWidget>("sessionDetailsDialog")->findChildren<QLabel *>("tileValue"))
        tiles.append(value->text());
    EXPECT_EQ(tiles.last(), QStringLiteral("أسبوعياً - كل السبت"));

    // Declining the question changes nothing.
    click("cancelSessionButton");
    settle();
    // The details are closed by the time the question is up, so after declining it the card has to
    // be clicked again.
    EXPECT_EQ(shown("sessionDetailsDialog"), nullptr);
    click("sessionStatusCancel");
    settle();
    EXPECT_EQ(backendSlot("s1")->value("status").toString(), "scheduled");

    click(card("s1"));
    settle();
    click("cancelSessionButton");
    settle();
    EXPECT_EQ(label("sessionStatusQuestion"), AppStrings::of().cancelSessionWarning());
    // The wait covers the update and the reload after it, so both the stored row and the redrawn
    // card can be checked next.
    andWaitForTheTimetable([&] { click("sessionStatusConfirm"); });
    EXPECT_EQ(backendSlot("s1")->value("status").toString(), "cancelled");
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم إلغاء الحصة"));
    EXPECT_TRUE(console.contains("🔄 [ScheduleScreen] Confirmed action for session: s1"));
    EXPECT_TRUE(console.contains("   -> New Status: SessionStatus.cancelled"));
    EXPECT_TRUE(console.contains("🚀 [ScheduleScreen] Dispatching UpdateSession event..."));

    // Looked up after the reload, so that it is the card showing the stored status.
    SessionCard *cancelled = card("s1");
    ASSERT_NE(cancelled, nullptr);
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_TRUE(required(
        cancelled->findChild<QLabel *>("sessionSubject"), QStringLiteral("the card's subject"), cancelled)
                    ->font()
                    .strikeOut());
    EXPECT_TRUE(console.contains("   -> Is Cancelled: true"));

    click(cancelled);
    settle();
    // A cancelled slot offers restoring in place of cancelling.
    EXPECT_EQ(shown("cancelSessionButton"), nullptr);
    click("restoreSessionButton");
    settle();
    EXPECT_EQ(label("sessionStatusQuestion"), QStringLiteral("هل تريد إعادة تفعيل هذا الحصة؟"));
    andWaitForTheTimetable([&] { click("sessionStatusConfirm"); });
    EXPECT_EQ(backendSlot("s1")->value("status").toString(), "scheduled");
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم استعادة الحصة"));
    ASSERT_NE(card("s1"), nullptr);
    EXPECT_FALSE(card("s1")->isCancelled());
}

TEST_F(ScheduleScreenView, DeleteAsksNothingAndReportsOnlyWhatHappened)
{
    setOnline(true);
    addCourse("math", "Math");
    addSlot("s1");
    addSlot("s2", { { "day_of_week", "sunday" } });
    signIn();
    openSchedule();

    click(card("s1"));
    settle();
    // One click deletes: no question comes between it and the request, unlike cancelling.
    andWaitForTheTimetable([&] { click("deleteSessionButton"); });
    EXPECT_FALSE(backendSlot("s1"));
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم حذف الحصة"));
    EXPECT_TRUE(subjectsIn(0, "10:00").isEmpty());

    // A refused delete: the red message alone, and the slot stays.
    fake.failRoute("DELETE", "/rest/v1/schedules", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table schedules" } });
    // Earlier messages stay in the list, the first delete's success among them, so only those
    // after this mark are judged.
    const qsizetype before = snackBarsShown().size();
    click(card("s2"));
    settle();
    andWaitForTheTimetable([&] { click("deleteSessionButton"); });
    // Waits a whole snack bar's time, so that a second message queued behind the first would also
    // have appeared and been counted.
    settle(SnackBar::defaultDurationMs);
    const QStringList after = snackBarsShown().mid(before);
    ASSERT_EQ(after.size(), 1) << qPrintable(after.join(" | "));
    // Only the end is compared, which leaves open what stands before the reason.
    EXPECT_TRUE(after.first().endsWith("ليست لديك صلاحية لهذا الإجراء.")) << qPrintable(after.first());
    EXPECT_TRUE(backendSlot("s2"));
    EXPECT_EQ(subjectsIn(1, "10:00"), QStringList { "s2" });
}

TEST_F(ScheduleScreenView, OfflineTheGridShowsLocalSlotsAndChangesAreQueued)
{
    // The test begins online so that the first load can leave a local copy of the three slots to
    // work on later.
    setOnline(true);
    addCourse("math", "Math");
    addSlot("s1");
    addSlot("s2", { { "day_of_week", "sunday" } });
    addSlot("s3", { { "day_of_week", "monday" } });
    // With this type of centre the slot added below is accepted from a grade and a subject alone,
    // with no teacher or room chosen.
    signIn("independent_teacher");
    openSchedule();
    ASSERT_EQ(allCards().size(), 3);

    // The app is told that it is offline and the backend is taken away as well, so the cards seen
    // after the refresh must come from what was kept locally.
    setOnline(false);
    fake.goAway();
    andWaitForTheTimetable([&] { click("refreshButton"); });
    EXPECT_EQ(allCards().size(), 3) << "the cached slots stay";

    click(card("s1"));
    settle();
    click("cancelSessionButton");
    settle();
    andWaitForTheTimetable([&] { click("sessionStatusConfirm"); });
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم إلغاء الحصة"));
    ASSERT_NE(card("s1"), nullptr);
    EXPECT_TRUE(card("s1")->isCancelled());

    click(card("s2"));
    settle();
    andWaitForTheTimetable([&] { click("deleteSessionButton"); });
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم حذف الحصة"));
    EXPECT_TRUE(subjectsIn(1, "10:00").isEmpty());

    // The cell supplies the day and the hour: only grade and subject are chosen in the dialog, yet
    // the new card lands on Wednesday at 16:00.
    click(cell(4, "16:00")->findChild<QPushButton *>("emptyCell"));
    settle();
    choose("gradeField", primaryOne);
    choose("subjectField", "Math");
    andWaitForTheTimetable([&] { click("addSessionSubmit"); });
    EXPECT_EQ(snackBarsShown().last(), QStringLiteral("تم إضافة الحصة بنجاح"));
    ASSERT_EQ(cardsIn(cell(4, "16:00")).size(), 1);

    // The queue names its table "sessions" where the backend's is "schedules". Any type other than
    // Create and Update is written as Delete. Membership is checked and not the whole list, so
    // neither the order nor further operations matter.
    QStringList kinds;
    for (const SyncOperation &operation : queued())
        kinds.append(operation.tableName + ":"
            + (operation.type == SyncOperationType::Create        ? "Create"
                    : operation.type == SyncOperationType::Update ? "Update"
                                                                  : "Delete"));
    EXPECT_TRUE(kinds.contains("sessions:Update")) << qPrintable(kinds.join(", "));
    EXPECT_TRUE(kinds.contains("sessions:Delete")) << qPrintable(kinds.join(", "));
    EXPECT_TRUE(kinds.contains("sessions:Create")) << qPrintable(kinds.join(", "));
}
