/*
 * Draws the timetable screen and two of its dialogs to images from one seeded week. The checks
 * mostly confirm that each view yields four images, so the look itself is left to whoever opens
 * them. The steps depend on their order: rows are seeded before sign-in, the plain screen is drawn
 * before the dialog views, and each dialog is closed before the next view starts.
 */
#include <QDialog>
#include <QPushButton>

#include "schedule_screen_fixture.h"

namespace {

using ScheduleRender = ScheduleScreenTest;

} // namespace

// Written into the test-output folder "schedule": the timetable with a week of slots (one
// cancelled) and its legend, a slot's details, and the add dialog, in Arabic and English, light and
// dark.
TEST_F(ScheduleRender, TheWeekTheDetailsAndTheAddDialog)
{
    // A fixed clock keeps whatever depends on the current date the same from run to run; this day
    // is a Sunday.
    clock->setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const char *courses[][2]
        = { { "math", "رياضيات" }, { "phys", "فيزياء" }, { "chem", "كيمياء" }, { "eng", "English" } };
    for (const auto &course : courses)
        addCourse(QString::fromLatin1(course[0]), QString::fromUtf8(course[1]));
    addRoom("r1", QStringLiteral("قاعة 1"), 30);
    addRoom("r2", QStringLiteral("قاعة 2"), 20);
    // On Saturday s1 and s2 overlap from 08:30 to 10:00 but differ in room and grade, so the week
    // shows parallel slots without a clash.
    const struct
    {
        const char *id, *course, *day, *start, *end, *room, *grade, *status;
    } timetable[] = {
        { "s1", "math", "saturday", "08:00", "10:00", "r1", "الصف الأول الثانوي", "scheduled" },
        { "s2", "phys", "saturday", "08:30", "10:00", "r2", "الصف الثاني الثانوي", "scheduled" },
        { "s3", "chem", "monday", "12:00", "13:30", "r1", "الصف الثالث الإعدادي", "scheduled" },
        { "s4", "eng", "wednesday", "16:00", "18:00", "r2", "الصف الأول الثانوي", "cancelled" },
        { "s5", "math", "thursday", "18:00", "20:00", "r1", "الصف الثاني الثانوي", "scheduled" },
        { "s6", "phys", "friday", "10:00", "11:00", "r1", "الصف الأول الثانوي", "scheduled" },
    };
    for (const auto &s : timetable) {
        addSlot(s.id,
            { { "course_id", s.course }, { "day_of_week", s.day }, { "start_time", s.start },
                { "end_time", s.end }, { "classroom_id", s.room },
                { "grade_level", QString::fromUtf8(s.grade) }, { "status", s.status } });
    }
    signIn();
    openSchedule(1440, 1500);
    // One more cancelled here: it stays on the grid, grey, while the timetable is cached.
    click(card("s5"));
    settle();
    click("cancelSessionButton");
    settle();
    andWaitForTheTimetable([&] { click("sessionStatusConfirm"); });
    // Waits half a second longer than a snack bar lasts, so that the message about the cancelled
    // slot is gone before the screen is drawn.
    settle(SnackBar::defaultDurationMs + 500);
    ASSERT_NE(card("s5"), nullptr);
    ASSERT_TRUE(card("s5")->isCancelled());

    // Two languages times two themes make four images.
    EXPECT_EQ(renderAll("schedule", "schedule_screen").size(), 4);

    // A QPointer turns null when its dialog is destroyed, so the checks before close never touch a
    // deleted one.
    QPointer<QDialog> details;
    // The callback closes the dialog from an earlier call and opens a new one, so it can run once
    // for each image.
    const QStringList detailShots = renderAll("schedule", "schedule_session_details", [&]() -> QWidget * {
        if (details)
            details->close();
        settle();
        click(card("s1"));
        settle();
        details = qobject_cast<QDialog *>(shown("sessionDetailsDialog"));
        EXPECT_NE(details, nullptr);
        return details;
    });
    EXPECT_EQ(detailShots.size(), 4);
    if (details)
        details->close();

    QPointer<QDialog> dialog;
    const QStringList dialogShots = renderAll("schedule", "schedule_add_dialog", [&]() -> QWidget * {
        if (dialog)
            dialog->close();
        // Day 2 is Monday, where the only slot ends at 13:30, so the 14:00 cell is free and has
        // its button.
        settle();
        click(cell(2, "14:00")->findChild<QPushButton *>("emptyCell"));
        settle();
        dialog = addDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // The choices are made again on each call, since every new dialog starts without them.
            choose("gradeField", QStringLiteral("الصف الأول الثانوي"));
            choose("subjectField", QStringLiteral("فيزياء"));
            choose("roomField", QStringLiteral("قاعة 1 (30)"));
        }
        return dialog;
    });
    EXPECT_EQ(dialogShots.size(), 4);
    if (dialog)
        dialog->close();
}
