/*
 * Sets up a signed-in centre for tests of the attendance screens, with helpers that seed data,
 * open the marking screen, act on student rows and read the result. Seed first, with setRoster,
 * setTimetable, setBilling or billPerSession, and open afterwards. openMarking() waits for the
 * caller's condition and then for the rows' billing. An ASSERT inside a helper ends only that
 * helper, so the calling test runs on after such a failure.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/database/app_database.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "core/widgets/alert_sound.h"
#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/presentation/attendance_screen.h"
#include "features/attendance/presentation/attendance_student_row.h"
#include "features/attendance/presentation/take_attendance_screen.h"
#include "features/groups/data/groups_local_source.h"
#include "features/schedule/data/schedule_local_source.h"
#include "features/students/data/students_local_source.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_attendance.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// Counts the alert sounds the program plays.
class CountingAlertSound final : public AlertSound
{
public:
    void play() override { ++plays; }
    int plays = 0;
};

// The program's router signed in to centre "c1" over the fake backend, in Cairo, on Saturday
// 17 January 2026 at 10:00. The roster, the groups and the timetable come from this machine's fresh
// caches; memberships, billing rows and saved marks from the backend. Console lines and alert
// sounds are recorded.
class AttendanceScreensTest : public ScreenTest
{
protected:
    static inline const QString takeRoute = QStringLiteral("/attendance/take");
    static inline const QString logRoute = QStringLiteral("/attendance");

    AttendanceScreensTest()
    {
        for (const char *name : { "attendance", "students", "lessons", "subjects",
                 "student_group_enrollments", "student_billing_status" })
            fake.table(QString::fromLatin1(name));
        FakeAttendance::declareTable(fake);
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("student_group_enrollments", "student_id", "students");
        // A year in seconds, 31,536,000, so a test may move the clock by days without outliving
        // its token. It is set before signing in, when the token is issued.
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        // A local time, and local means Cairo here: the zone member is built before this
        // constructor body runs.
        clock->setNow(QDateTime(QDate(2026, 1, 17), QTime(10, 0)));
        AlertSound::setInstance(sound);
        // Installed before signing in, so lines printed during sign-in are recorded too.
        Console::setSink([this](const QString &line) { console.append(line); });
        signInToCentre();
    }
    ~AttendanceScreensTest() override
    {
        // The sink captures `this`, so it has to go before the fixture's members are destroyed.
        // The destructor body runs ahead of that.
        Console::setSink(nullptr);
        AlertSound::setInstance(nullptr);
    }

    // The code is derived from the id: "s1" gets "STD-s1". The creation date lies months before
    // the test day.
    static Student student(const QString &id, const QString &name)
    {
        Student s;
        s.id = id;
        s.name = name;
        s.studentCode = "STD-" + id;
        s.createdAt = QDateTime(QDate(2025, 9, 1), QTime(9, 0));
        return s;
    }

    // The end is fixed at 17:30, so a start passed in should be earlier than that.
    static ScheduleSession slot(const QString &id, qint64 day, const QString &groupId, const QString &subject,
        const QString &start = QStringLiteral("16:00"))
    {
        ScheduleSession s;
        s.id = id;
        s.subjectName = subject;
        s.dayOfWeek = day;
        s.startTime = start;
        s.endTime = "17:30";
        s.roomName = "قاعة 1";
        // Without a group id both group fields stay unset, which gives a slot that belongs to no
        // group. With "g1" the name is the one setTimetable() gives that group.
        if (!groupId.isEmpty()) {
            s.groupId = groupId;
            s.groupName = "مجموعة " + groupId;
        }
        return s;
    }

    // The students, each a member of `groupId` on the backend and on this machine.
    void setRoster(const QList<Student> &students, const QString &groupId = QStringLiteral("g1"))
    {
        // The student records go to this machine's cache only; just the memberships are written on
        // both sides.
        StudentsLocalSource().saveStudents(students);
        for (const Student &s : students)
            addMember(groupId, s.id);
    }

    void addMember(const QString &groupId, const QString &studentId)
    {
        fake.table("student_group_enrollments")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId }, { "center_id", "c1" },
                { "status", "active" }, { "enrollment_date", "2026-01-02" },
                { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
        // The key is built from the pair, such as "m-g1-s1", so adding the same member again
        // updates the local row instead of making a second one.
        database->groupEnrollments().insertOrUpdate(GroupEnrollment { "m-" + groupId + "-" + studentId,
            groupId, studentId, "2026-01-02", "active", true, clock->now() });
    }

    // A slot that names a group other than g1 or g2 needs that id in `groupIds`, or the group will
    // be missing from the saved list.
    void setTimetable(const QList<ScheduleSession> &sessions, const QStringList &groupIds = { "g1", "g2" })
    {
        QList<Group> groups;
        for (const QString &id : groupIds) {
            Group g;
            g.id = id;
            g.groupName = "مجموعة " + id;
            groups.append(g);
        }
        GroupsLocalSource().saveGroups(groups);
        ScheduleLocalSource().saveSessions(sessions);
    }

    void setBilling(const QString &studentId, const QString &status, int debt, int remaining = 0,
        const QString &groupId = QStringLiteral("g1"))
    {
        // Goes to the backend only, so a row learns it by a request, which billingReads() can
        // count. Set it before the row loads its billing.
        fake.table("student_billing_status")
            .insert(QJsonObject { { "student_id", studentId }, { "group_id", groupId },
                { "payment_status", status }, { "sessions_debt", debt },
                { "sessions_remaining", remaining } });
    }

    void billPerSession(int maxDebtSessions = 4)
    {
        fake.table("centers").update("id", "c1",
            QJsonObject { { "billing_config",
                QJsonObject {
                    { "billing_type", "per_session" }, { "max_debt_sessions", maxDebtSessions } } } });
        // The provider holds the centre it loaded earlier, so it has to load again after the
        // backend row has changed.
        await(centerProvider().loadCenterData());
        settle(50);
    }

    // Null while another page is shown, since the cast of a null widget is null as well. Callers
    // can therefore use it as a condition.
    TakeAttendanceScreen *marking() const
    {
        return qobject_cast<TakeAttendanceScreen *>(shown("takeAttendanceScreen"));
    }
    // The reference leads into the screen's bloc, so it must not be kept after the screen has
    // closed. With no marking screen, required() is what meets the null pointer.
    const AttendanceState &markingState() const
    {
        return required(marking(), QStringLiteral("the marking screen"))->bloc().state();
    }

    // Opens the marking screen by route and waits until `ready` holds of it.
    void openMarking(const std::function<bool()> &ready)
    {
        open(takeRoute, 1280, 860);
        // `marking()` is tested first, so `ready` runs only once the screen exists and may read
        // markingState() freely.
        ASSERT_TRUE(drive([&] { return marking() && ready(); }));
        settleBilling();
    }

    // Opens the marking screen on a day whose one slot lists its students at once.
    void openMarkingList()
    {
        openMarking([&] { return isMarking(); });
    }

    // Waits until every row of `root` (the window by default) that is not hidden on purpose has its
    // billing. A row just added may not be visible yet: Qt shows it on the next event-loop turn.
    void settleBilling(QWidget *root = nullptr)
    {
        drive([&] {
            for (AttendanceStudentRow *row :
                (root ? root : &window)->findChildren<AttendanceStudentRow *>()) {
                // Qt sets this attribute when show or hide is called on a widget. A row just added
                // is hidden without it and is waited for; a row hidden by a call has both and is
                // passed over, since its billing may never load.
                const bool hiddenOnPurpose
                    = row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide);
                if (!hiddenOnPurpose && row->state().isLoading)
                    return false;
            }
            return true;
        });
        settle(50);
    }

    bool isMarking() const { return marking() && markingState().step == AttendanceStep::marking; }

    AttendanceStudentRow *row(const QString &studentId) const
    {
        return find<AttendanceStudentRow>("swipe_student_" + studentId);
    }

    // Students without an entry in the attendance map, in list order: with s1, s2 and s3 listed
    // and only s2 marked, the result is s1 and s3.
    QStringList waitingIds() const
    {
        QStringList ids;
        for (const Student &s : markingState().students) {
            if (!markingState().attendanceMap.contains(s.id))
                ids << s.id;
        }
        return ids;
    }

    // Reads labels and buttons. A widget of another kind or one not shown gives an empty text, so
    // an empty result does not prove that the widget is there.
    QString textOf(const QString &name) const
    {
        QWidget *widget = shown(name);
        if (auto *label = qobject_cast<QLabel *>(widget))
            return label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            return button->text();
        return {};
    }

    // Clicks a child of the student's row.
    void clickInRow(const QString &studentId, const QString &child)
    {
        AttendanceStudentRow *r = row(studentId);
        ASSERT_NE(r, nullptr);
        click(required(r->findChild<QWidget *>(child), child, r));
        settle(50);
    }

    // Drags the row by `dx` pixels with the mouse and lets go.
    void dragRow(const QString &studentId, int dx)
    {
        AttendanceStudentRow *r = row(studentId);
        ASSERT_NE(r, nullptr);
        // Grab the row on its name, away from the chips.
        const QPoint start = r->mapFromGlobal(
            required(r->findChild<QWidget *>("studentName"), QStringLiteral("the student's name"), r)
                ->mapToGlobal(QPoint(4, 4)));
        QTest::mousePress(r, Qt::LeftButton, Qt::NoModifier, start);
        // Multiplying before dividing keeps the last step exact: for dx = -125 the first move is
        // -12 and the tenth -125, the very point of the release below.
        for (int step = 1; step <= 10; ++step) {
            // A move has no button that caused it, but names the left one as held down. This is
            // how Qt describes a drag, as opposed to plain hovering.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx * step / 10, 0)),
                r->mapToGlobal(QPointF(start + QPoint(dx * step / 10, 0))), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(r, &move);
        }
        QTest::mouseRelease(r, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
        settle(50);
    }

    // Holds the requests made so far, so compare its size before and after an action to see what
    // that action read.
    QList<FakeRequest> billingReads() const
    {
        return fake.requestsTo("GET", "/rest/v1/student_billing_status");
    }

    std::shared_ptr<CountingAlertSound> sound = std::make_shared<CountingAlertSound>();
    QStringList console;
    // Members are built before the constructor body, so dates made there are already in Cairo
    // time. Being last, it is also the first member destroyed.
    ScopedTimeZone zone { "Africa/Cairo" };
};
