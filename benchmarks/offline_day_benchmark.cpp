// A day of a centre of 2,000 students done offline, then sent when the backend is back: attendance
// for 60 sessions of 30 students, 300 payments, 20 new students and 5 new groups, each recorded
// through its area's repository while offline. It times the synchronisation run that replays them
// into the in-process fake backend (queue, push of unsynced rows, pull) and prints the time, the
// number of requests (in all and per kind) and what is left queued. Fails past the goal of 30 s, or
// when a session's marks take more than one request.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/offline_day_benchmark

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>

#include <cstdio>

#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/students/data/students_repository.h"
#include "features/sync/data/sync_stages_fixture.h"

namespace {

constexpr int centreStudents = 2'000;
constexpr int sessions = 60;
constexpr int studentsPerSession = 30;
constexpr int payments = 300;
constexpr int newStudents = 20;
constexpr int newGroups = 5;

class OfflineDayBenchmark : public SyncStagesTest
{
protected:
    OfflineDayBenchmark()
    {
        for (int i = 0; i < centreStudents; ++i)
            addBackendStudent(studentId(i), QStringLiteral("طالب %1").arg(i));
        setOnline(false);
    }

    static QString studentId(int i) { return QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0')); }

    void recordTheDayOffline()
    {
        AttendanceRepository attendance { NetworkMonitor::instance() };
        for (int session = 0; session < sessions; ++session) {
            QList<AttendanceRecord> marks;
            for (int seat = 0; seat < studentsPerSession; ++seat) {
                AttendanceRecord mark;
                const int student = (session * studentsPerSession + seat) % centreStudents;
                mark.id = QStringLiteral("a-%1-%2").arg(session).arg(seat);
                mark.studentId = studentId(student);
                mark.studentName = QStringLiteral("طالب %1").arg(student);
                mark.sessionId = QStringLiteral("slot-%1").arg(session);
                mark.date = QDateTime(QDate(2026, 1, 15), QTime(8 + session % 12, 0));
                mark.status = seat % 7 == 0 ? AttendanceStatus::absent : AttendanceStatus::present;
                marks.append(mark);
            }
            await(attendance.addBulkAttendance(marks));
        }

        PaymentRepository paymentsRepository { NetworkMonitor::instance() };
        for (int i = 0; i < payments; ++i) {
            Payment payment;
            payment.id = QStringLiteral("pay-%1").arg(i);
            payment.studentId = studentId(i * 7 % centreStudents);
            payment.amount = 150;
            payment.paidAmount = 150;
            payment.status = PaymentStatus::paid;
            payment.method = PaymentMethod::cash;
            payment.paidDate = QDateTime(QDate(2026, 1, 15), QTime(9, 0)).addSecs(i * 60);
            await(paymentsRepository.addPayment(payment));
        }

        StudentsRepository students { NetworkMonitor::instance(),
            std::make_shared<StudentsRemoteSource>(enroller) };
        for (int i = 0; i < newStudents; ++i) {
            Student student;
            student.id = QStringLiteral("new-s%1").arg(i);
            student.name = QStringLiteral("طالب جديد %1").arg(i);
            student.phone = QStringLiteral("0101234%1").arg(i, 4, 10, QLatin1Char('0'));
            student.stage = QStringLiteral("الصف الأول الثانوي");
            student.createdAt = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
            await(students.addStudent(student));
        }

        GroupsRepository groups { NetworkMonitor::instance() };
        for (int i = 0; i < newGroups; ++i)
            await(groups.addGroup(
                newGroup(QStringLiteral("new-g%1").arg(i), QStringLiteral("مجموعة جديدة %1").arg(i))));
    }
};

} // namespace

TEST_F(OfflineDayBenchmark, ReplaysADayDoneOffline)
{
    recordTheDayOffline();
    const int queued = int(sync->queue().operations().size());
    fake.clearRequests();
    console.clear();

    QElapsedTimer timer;
    timer.start();
    setOnline(true);
    const std::shared_ptr<bool> ended = startRun();
    // Nothing fails here, so no retry waits for the clock: the run only waits for the fake's answers,
    // which the event loop delivers.
    QElapsedTimer deadline;
    deadline.start();
    while (!*ended && deadline.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_TRUE(*ended) << "the run did not end within 10 minutes";
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    QMap<QString, int> perKind;
    for (const FakeRequest &request : fake.requests())
        ++perKind[request.method + QLatin1Char(' ') + request.path];
    std::printf("operations queued offline:         %d\n", queued);
    std::printf("replay (queue, push, pull):        %8.2f s (goal: at most 30 s)\n", seconds);
    std::printf("requests:                          %lld\n", static_cast<long long>(fake.requests().size()));
    for (auto it = perKind.cbegin(); it != perKind.cend(); ++it)
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
    std::printf("left queued:                       %lld\n",
        static_cast<long long>(sync->queue().operations().size()));
    std::printf("attendance rows on the backend:    %lld\n",
        static_cast<long long>(fake.table("attendance").rowList().size()));
    EXPECT_LE(seconds, 30.0) << "the replay's goal";
    EXPECT_LE(perKind.value(QStringLiteral("POST /rest/v1/attendance")), sessions)
        << "a session's marks go in one request";
    EXPECT_EQ(sync->status(), SyncStatus::Success);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(fake.table("attendance").rowList().size(), sessions * studentsPerSession);
}
