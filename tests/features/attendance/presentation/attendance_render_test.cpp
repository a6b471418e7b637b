/*
 * Renders the marking step, the blocked student dialog and the log of a day to picture files and
 * checks that their texts are readable. Every test hands renderAll a function that builds the
 * screen, waits until its data is there and returns the widget to be rendered. That function runs
 * once per variant, so it must start afresh each time and not build on the previous run. The
 * screens are made directly from the fixture's repositories and owned by the test, not by the
 * router.
 */
#include "features/attendance/presentation/marking_fixture.h"

#include <memory>

#include "core/offline/network_monitor.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_repository.h"
#include "support/readability.h"

namespace {

// The screens alone, outside the router, built again in every theme and language.
class AttendanceRenderTest : public AttendanceScreensTest
{
protected:
    // Each student has a different billing status, so one picture of the marking step shows the
    // blocked, warning and grace looks together.
    void SetUp() override
    {
        billPerSession(4);
        setRoster({ student("s1", "علي حسن"), student("s2", "منى عادل"), student("s3", "عمر سامي") });
        setTimetable({ slot("sat-g1", 0, "g1", "رياضيات") });
        setBilling("s1", "blocked", 6);
        setBilling("s2", "warning", 3);
        setBilling("s3", "grace", 0, 5);
    }

    // The caller owns the screen. It is returned only after the marking step is reached and the
    // billing labels have settled, so it can be rendered at once.
    std::unique_ptr<TakeAttendanceScreen> showMarking()
    {
        // Passing the group id takes the screen to the marking step without a click on a session
        // card.
        auto screen = std::make_unique<TakeAttendanceScreen>(
            TakeAttendanceScreen::Repositories { attendance, groups, schedule, students }, centerProvider(),
            "g1");
        screen->resize(1200, 820);
        screen->show();
        // This is a plain wait because gtest's ASSERT macros do not compile in a function that
        // returns a value.
        drive([&] { return screen->bloc().state().step == AttendanceStep::marking; });
        settleBilling(screen.get());
        return screen;
    }

    // As fixture members they outlive the screens, which are held by locals of the test bodies.
    AttendanceRepository attendance { NetworkMonitor::instance() };
    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
};

} // namespace

TEST_F(AttendanceRenderTest, TheMarkingStepWithABlockedAndAWarnedStudentWaiting)
{
    std::unique_ptr<TakeAttendanceScreen> screen;
    const QStringList files = renderAll("attendance", "take_attendance_marking", [&]() -> QWidget * {
        // The old screen is destroyed before the new one is built. With the assignment alone, both
        // would exist while showMarking waits.
        screen.reset();
        screen = showMarking();
        // A picture taken before the billing was read would look fine but show the wrong state, so
        // the blocked status is checked first. The row is looked up in this screen, which is not
        // part of the router's window.
        EXPECT_EQ(required(screen->findChild<AttendanceStudentRow *>("swipe_student_s1"),
                      QStringLiteral("Ali's row"), screen.get())
                      ->state()
                      .paymentStatus,
            "blocked");
        expectReadableTexts(screen.get(), "marking step");
        return screen.get();
    });
    EXPECT_EQ(files.size(), 4);
}

TEST_F(AttendanceRenderTest, TheBlockedStudentDialog)
{
    std::unique_ptr<TakeAttendanceScreen> screen;
    const QStringList files = renderAll("attendance", "blocked_student_dialog", [&]() -> QWidget * {
        // A dialog left from the previous variant is closed first, as it would otherwise end the
        // wait below before the new one has opened.
        if (QWidget *open = shown("blockedStudentDialog"))
            open->close();
        screen.reset();
        screen = showMarking();
        auto *ali = required(screen->findChild<AttendanceStudentRow *>("swipe_student_s1"),
            QStringLiteral("Ali's row"), screen.get());
        // Ali is blocked, so marking him present opens the dialog to be rendered.
        click(required(ali->findChild<QWidget *>("presentChip"), QStringLiteral("the present chip"), ali));
        drive([&] { return shown("blockedStudentDialog") != nullptr; });
        QWidget *dialog
            = required(shown("blockedStudentDialog"), QStringLiteral("the blocked student dialog"));
        expectReadableTexts(dialog, "blocked dialog");
        return dialog;
    });
    EXPECT_EQ(files.size(), 4);
}

TEST_F(AttendanceRenderTest, TheLogOfADay)
{
    fake.table("students").insert(QJsonObject { { "id", "s1" }, { "full_name", "علي حسن" } });
    fake.table("students").insert(QJsonObject { { "id", "s2" }, { "full_name", "منى عادل" } });
    // The times are in UTC, so this record's 07:05 is shown as 09:05 in Cairo.
    fake.table("attendance")
        .insert(QJsonObject { { "id", "r1" }, { "student_id", "s1" }, { "date", "2026-01-17" },
            { "status", "present" }, { "center_id", "c1" }, { "check_in_time", "2026-01-17T07:05:00Z" } });
    fake.table("attendance")
        .insert(QJsonObject { { "id", "r2" }, { "student_id", "s2" }, { "date", "2026-01-17" },
            { "status", "late" }, { "center_id", "c1" }, { "check_in_time", "2026-01-17T07:25:00Z" } });
    std::unique_ptr<AttendanceScreen> screen;
    const QStringList files = renderAll("attendance", "attendance_log", [&]() -> QWidget * {
        screen = std::make_unique<AttendanceScreen>(
            AttendanceScreen::Repositories { attendance, groups, schedule, students }, centerProvider());
        screen->resize(1200, 760);
        screen->show();
        // The bloc may not exist yet, so it is tested first. Waiting for both records keeps an
        // empty or half-filled list out of the picture.
        drive([&] {
            return screen->bloc() && screen->bloc()->state().status == AttendanceLoadingStatus::success
                && screen->bloc()->state().records.size() == 2;
        });
        settle();
        expectReadableTexts(screen.get(), "attendance log");
        return screen.get();
    });
    EXPECT_EQ(files.size(), 4);
}
