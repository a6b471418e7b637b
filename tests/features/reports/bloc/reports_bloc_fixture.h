/*
 * Sets up a complete reports bloc over a fake backend and a real database file, and gives tests
 * the means to seed data, send events and wait for answers. A test stores its lists and marks
 * first, then calls load or generate, which send an event and spin the event loop until the bloc
 * reports success or failure. State changes after setup are recorded in order, so a test can check
 * the path as well as the final state. Construction order matters: time zone, clock and backend
 * come before the repositories, and those before the bloc built from them.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_local_source.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payments_local_source.h"
#include "features/reports/bloc/reports_bloc.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/students/data/students_local_source.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_local_source.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_attendance.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/real_time_limit.h"
#include "support/scoped_time_zone.h"
#include "support/test_environment.h"

// The names are indexed by the enum's number, so they must stay in the order of ReportsStatus.
// GoogleTest finds this function through the enum's own namespace, so it has to stay beside the
// enum there.
inline void PrintTo(ReportsStatus status, std::ostream *out)
{
    static const char *names[] = { "initial", "loading", "generating", "success", "failure" };
    *out << names[int(status)];
}

// Cairo's zone is set before anything else of a test exists.
struct CairoZone
{
    // Held in a base class listed ahead of the test base, it is built before all members of the
    // fixture and destroyed after them.
    ScopedTimeZone zone { "Africa/Cairo" };
};

// The fake backend signed in as the owner of "c1", a real database file with the sync engine, the
// test clock, and every repository the reports read. The roster, subjects, groups and
// payments come from their fresh caches; the attendance marks, the rooms and the month's revenue
// report ("get_center_revenue_report" answers `revenueReply`) from the backend when online.
class ReportsBlocTest : private CairoZone, public ::testing::Test
{
public:
    // Goes into both the signed-in owner's data and the marks of addMark, which ties the marks to
    // the owner's centre.
    static constexpr const char *centerId = "c1";

    // Runs after the members are built, so the repositories and the bloc exist before the database
    // and the sync service are registered; their constructors cannot count on either.
    ReportsBlocTest()
    {
        for (const char *name : { "classrooms", "invoice_payments", "student_invoices", "attendance",
                 "students", "lessons", "subjects", "groups", "courses" })
            fake.table(name);
        FakeAttendance::declareTable(fake);
        fake.addForeignKey("groups", "course_id", "courses");
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        // One year, 31,536,000 seconds, which leaves room for tests that move the clock on by
        // months.
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/reports.sqlite");
        // Has to happen before a test calls the setters below, whose local sources are created
        // without being handed a database.
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        // The reply is read at the time of the call, so a test can change revenueReply between two
        // loads. The parameters are kept to show which month was asked for and how often.
        fake.registerProcedure("get_center_revenue_report", [this](const FakeCall &call) -> FakeReply {
            revenueCalls.append(call.params);
            return revenueReply;
        });
        // Fixes "today" as 15 January 2026, the same day as generate's default period and the
        // month the revenue report is asked for.
        clock->setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        TestEnvironment::setOnline(true);
        // Connected last, so the recorded states start with the first change a test causes.
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
    }

    // Gives a local time, so its offset follows the zone in force: under Cairo +02:00 in January
    // and +03:00 in June.
    static QDateTime on(int year, int month, int day, int hour = 10, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
    }

    static Student student(
        const QString &id, const QString &stage = {}, StudentStatus status = StudentStatus::active)
    {
        Student s;
        s.id = id;
        s.name = "طالب " + id;
        s.phone = "0100" + id;
        s.stage = stage;
        s.status = status;
        s.createdAt = on(2025, 9, 1);
        return s;
    }

    static Subject subject(const QString &id, const QString &name, double fee = 100)
    {
        Subject s;
        s.id = id;
        s.name = name;
        s.fee = fee;
        return s;
    }

    // The course is fixed to "math". The teacher and the fee may be absent, which is how tests
    // make groups that belong to nobody or earn nothing.
    static Group group(
        const QString &id, std::optional<QString> teacherId, qint64 students, std::optional<double> fee)
    {
        Group g;
        g.id = id;
        g.groupName = "مجموعة " + id;
        g.courseId = "math";
        g.teacherId = std::move(teacherId);
        g.currentStudents = students;
        g.monthlyFee = fee;
        g.createdAt = on(2025, 9, 1);
        g.updatedAt = g.createdAt;
        return g;
    }

    // The status is paid even without a paid date, so a test can build a settled payment that no
    // paid date places in time.
    static Payment payment(const QString &id, double paid, std::optional<QDateTime> paidDate,
        PaymentMethod method = PaymentMethod::cash)
    {
        Payment p;
        p.id = id;
        p.studentId = "s1";
        p.studentName = "طالب s1";
        p.amount = paid;
        p.paidAmount = paid;
        p.method = method;
        p.status = PaymentStatus::paid;
        p.paidDate = std::move(paidDate);
        return p;
    }

    // Saving replaces the stored roster: two students saved after five thousand leave two.
    void setStudents(const QList<Student> &list) { StudentsLocalSource().saveStudents(list); }
    void setSubjects(const QList<Subject> &list) { SubjectsLocalSource().saveSubjects(list); }
    void setGroups(const QList<Group> &list) { GroupsLocalSource().saveGroups(list); }
    void setPayments(const QList<Payment> &list) { PaymentsLocalSource().savePayments(list); }

    // A mark of centre "c1" on the backend.
    void addMark(const QString &id, const QString &day, const QString &status)
    {
        // The student id is derived from the mark's id, so marks with different ids belong to
        // different students.
        fake.table("attendance")
            .insert(QJsonObject { { "id", id }, { "student_id", "s-" + id }, { "session_id", "slot1" },
                { "date", day }, { "status", status }, { "center_id", centerId } });
    }

    // Returns without waiting for the answer, which lets a test change data or send another event
    // while the first is still at work.
    void send(ReportsEvent event) { bloc.add(std::move(event)); }

    // Waits until the holder rests in `status` after having left it (or reached it the first time).
    bool settlesIn(ReportsStatus status, int ms = 5'000)
    {
        const qsizetype from = states.size();
        return QTest::qWaitFor([&] { return states.size() > from && bloc.state().status == status; }, ms);
    }

    // Looks at the status alone, so it relies on the bloc having left any earlier success or
    // failure by the time send returns; qWaitFor tests its condition before handling events.
    ReportsState load()
    {
        send(LoadReportData {});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const ReportsStatus status = bloc.state().status;
                return status == ReportsStatus::success || status == ReportsStatus::failure;
            },
            RealTimeLimit::of(5'000)));
        return bloc.state();
    }

    ReportsState generate(const QString &kind, const QDateTime &start = on(2026, 1, 15, 0),
        const QDateTime &end = on(2026, 1, 15, 23, 59, 59))
    {
        // Counted before sending, so the success of an earlier request cannot end the wait.
        // Failure ends it too, which lets tests of failing reads use the same call.
        const qsizetype from = states.size();
        send(GenerateReport { kind, start, end });
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const ReportsStatus status = bloc.state().status;
                return states.size() > from
                    && (status == ReportsStatus::success || status == ReportsStatus::failure);
            },
            RealTimeLimit::of(5'000)));
        return bloc.state();
    }

    QList<ReportsStatus> statuses() const
    {
        QList<ReportsStatus> list;
        for (const ReportsState &state : states)
            list.append(state.status);
        return list;
    }

    // Members are built in this order and destroyed in reverse, so keep the clock and the backend
    // above the repositories, and those above the bloc.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    ConsoleCapture console;
    AttendanceRepository repository { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    TeachersRepository teachers;
    SubjectsRepository subjects { NetworkMonitor::instance() };
    PaymentRepository payments { NetworkMonitor::instance() };
    GroupsRepository groups { NetworkMonitor::instance() };
    RoomsRepository rooms { NetworkMonitor::instance() };
    // Left empty, it reads as a report of zeros, so tests without an interest in revenue need not
    // fill it.
    QJsonObject revenueReply;
    QList<QJsonObject> revenueCalls;
    ReportsBloc bloc { ReportsBloc::Repositories {
        students, teachers, subjects, payments, repository, groups, rooms } };
    QList<ReportsState> states;
};
