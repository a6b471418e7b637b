// The reports state holder over a large centre, offline, on the local data: 5,000 students,
// 30,000 payments (spread over the last year, cached as the payments area keeps them), 100,000
// attendance rows in the local table (offline the attendance reads answer nothing, so they are
// only there), 40 subjects and 200 groups. For the analytics load and each of the six report
// kinds: the median time of 20 runs, and the longest gap of a 16 ms timer on the UI thread while
// they ran, which is what the user feels.
//
// Built with the test support (the test environment, its database file and caches); run by hand:
//   ./build/benchmarks/reports_analytics_benchmark
//
// On the shared 8-core build machine, 17 December 2026, RelWithDebInfo, the build before and after
// the last change (the first parse of a roster's text, the groups' read and conversion, and the
// freeing of a report a newer one replaces moved to worker threads) run alternately, six times
// each at load average 2 to 5 (median of 20 / longest gap of the 16 ms timer, before -> after):
// load 283-465 / 27-33 ms -> 279-458 / 22-32; general 283-415 / 22-26 -> 275-412 / 24-27;
// payments 275-419 / 22-29 -> 318-404 / 24-27; students 34-46 / 23-32 -> 32-44 / 24-26;
// attendance, teachers and subjects stay under 15 ms. The gap cannot fall much below 20 ms here:
// the wait for each run (QTest::qWaitFor) sleeps 10 ms between its rounds of events, so it barely
// shows a hold shorter than that. Sampled with perf at 2 kHz, the UI thread's longest stretch of
// work went from 13.5 ms (the first parse of the roster's text, in the load's first run), 6.4 ms
// (the groups' read, in every load) and 7.1 ms (freeing the students report a new one replaced)
// to 1.5 ms; its work per run from 9.4, 1.8, 3.1 and 5.2 ms (load, general, payments, students)
// to 2.5, 2.8, 2.3 and 0.7 ms. At load 8 to 30 (other people's test runs) gaps of 50 to 140 ms
// come back in both builds alike: perf sched shows the UI thread waiting up to 53 ms (after; 130
// ms before, at a higher load) for a processor once woken, while its own longest stretch on a
// processor stays under 8 ms (20 ms before). Earlier, at load 17 to 21, moving the roster's
// conversion and the reports' walks to worker threads had taken the gaps from 45-139 ms to 39-119.

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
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
#include "support/test_environment.h"

namespace {

constexpr int kStudents = 5000;
constexpr int kPayments = 30000;
constexpr int kAttendance = 100000;
constexpr int kRuns = 20;

struct Figures
{
    double medianMs = 0;
    double longestGapMs = 0;
};

class ReportsAnalyticsBenchmark : public ::testing::Test
{
protected:
    ReportsAnalyticsBenchmark()
    {
        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/reports_benchmark.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        TestEnvironment::setOnline(false);
        const QDateTime now = Clock::instance().now();

        QList<Student> students;
        for (int i = 0; i < kStudents; ++i) {
            Student s;
            s.id = QStringLiteral("s%1").arg(i);
            s.name = QStringLiteral("طالب %1").arg(i);
            s.phone = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
            s.stage = i % 3 ? QStringLiteral("الصف الأول الثانوي") : QStringLiteral("الصف الثالث الثانوي");
            s.status = i % 7 ? StudentStatus::active : StudentStatus::suspended;
            s.createdAt = now.addDays(-300);
            students.append(s);
        }
        StudentsLocalSource().saveStudents(students);

        QList<Subject> subjects;
        for (int i = 0; i < 40; ++i)
            subjects.append(
                Subject { QStringLiteral("c%1").arg(i), QStringLiteral("مادة %1").arg(i), {}, 200.0 + i });
        SubjectsLocalSource().saveSubjects(subjects);

        QList<Group> groups;
        for (int i = 0; i < 200; ++i) {
            Group g;
            g.id = QStringLiteral("g%1").arg(i);
            g.groupName = QStringLiteral("مجموعة %1").arg(i);
            g.courseId = QStringLiteral("c%1").arg(i % 40);
            g.teacherId = QStringLiteral("t%1").arg(i % 25);
            g.currentStudents = 25;
            g.monthlyFee = 250;
            g.createdAt = now.addDays(-300);
            g.updatedAt = g.createdAt;
            groups.append(g);
        }
        GroupsLocalSource().saveGroups(groups);

        QList<Payment> payments;
        for (int i = 0; i < kPayments; ++i) {
            Payment p;
            p.id = QStringLiteral("p%1").arg(i);
            p.studentId = QStringLiteral("s%1").arg(i % kStudents);
            p.studentName = QStringLiteral("طالب %1").arg(i % kStudents);
            p.amount = 250;
            p.paidAmount = 250;
            p.method = PaymentMethod(i % 4);
            p.status = PaymentStatus::paid;
            p.paidDate = now.addSecs(-qint64(i) * 1051);
            payments.append(p);
        }
        PaymentsLocalSource().savePayments(payments);

        database->transaction([&] {
            for (int i = 0; i < kAttendance; ++i) {
                AttendanceData row;
                row.id = QStringLiteral("a%1").arg(i);
                row.centerId = QStringLiteral("c1");
                row.studentId = QStringLiteral("s%1").arg(i % kStudents);
                row.sessionId = QStringLiteral("slot%1").arg(i % 50);
                row.date = now.addDays(-(i % 300));
                row.status = i % 5 ? QStringLiteral("present") : QStringLiteral("absent");
                row.isSynced = true;
                row.updatedAt = now;
                database->attendance().insert(row);
            }
        });
    }

    // Runs `event` 20 times, each to its end, with a 16 ms timer ticking on the UI thread.
    Figures measure(const ReportsEvent &event)
    {
        ReportsBloc bloc(
            ReportsBloc::Repositories { students, teachers, subjects, payments, attendance, groups, rooms });
        QElapsedTimer sinceTick;
        double longestGap = 0;
        QTimer ticker;
        ticker.setInterval(16);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i) {
            ticker.start();
            sinceTick.start();
            QElapsedTimer run;
            run.start();
            bool done = false;
            const QMetaObject::Connection watch
                = QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] {
                      const ReportsStatus status = bloc.state().status;
                      done = done || status == ReportsStatus::success || status == ReportsStatus::failure;
                  });
            bloc.add(event);
            EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000));
            times.push_back(double(run.nsecsElapsed()) / 1e6);
            // A run that never lets the timer tick is one gap as long as itself.
            longestGap = std::max(longestGap, double(sinceTick.nsecsElapsed()) / 1e6);
            QObject::disconnect(watch);
            ticker.stop();
            EXPECT_NE(bloc.state().status, ReportsStatus::failure)
                << bloc.state().errorMessage.value_or("").toStdString();
        }
        std::sort(times.begin(), times.end());
        return { (times[kRuns / 2 - 1] + times[kRuns / 2]) / 2, longestGap };
    }

    std::shared_ptr<AppDatabase> database;
    ConsoleCapture console;
    StudentsRepository students { NetworkMonitor::instance() };
    TeachersRepository teachers;
    SubjectsRepository subjects { NetworkMonitor::instance() };
    PaymentRepository payments { NetworkMonitor::instance() };
    AttendanceRepository attendance { NetworkMonitor::instance() };
    GroupsRepository groups { NetworkMonitor::instance() };
    RoomsRepository rooms { NetworkMonitor::instance() };
};

} // namespace

TEST_F(ReportsAnalyticsBenchmark, LoadAndEachReportKindOffline)
{
    const QDateTime now = Clock::instance().now();
    const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    const struct
    {
        const char *name;
        ReportsEvent event;
    } cases[] = {
        { "load", LoadReportData {} },
        { "general", GenerateReport { "general", monthStart, now } },
        { "students", GenerateReport { "students", monthStart, now } },
        { "payments", GenerateReport { "payments", monthStart, now } },
        { "attendance", GenerateReport { "attendance", monthStart, now } },
        { "teachers", GenerateReport { "teachers", monthStart, now } },
        { "subjects", GenerateReport { "subjects", monthStart, now } },
    };
    for (const auto &c : cases) {
        const Figures figures = measure(c.event);
        std::printf("%-10s median %8.1f ms   longest UI gap %8.1f ms\n", c.name, figures.medianMs,
            figures.longestGapMs);
    }
}
