/*
 * Answers the reports screens' two requests with coroutines that await the repositories, hand the
 * heavier computations to worker threads and emit the outcome as a new state. A load gathers the
 * lists, attendance and the month's revenue report into analytics, while a generation picks one
 * builder by the report's kind. Each request takes a number from its own counter before it first
 * suspends and compares it after resuming, so an overtaken one emits no result. Emitted states are
 * copied from the state held at that moment, which lets a load and a generation finish in either
 * order without undoing each other.
 */
#include "features/reports/bloc/reports_bloc.h"

#include <QHash>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/reports/bloc/report_analytics.h"
#include "features/reports/bloc/report_builders.h"
#include "features/rooms/data/rooms_repository.h"
#include "features/students/data/students_repository.h"
#include "features/subjects/data/subjects_repository.h"
#include "features/teachers/data/teachers_repository.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

const QString rule = QString(63, QChar(0x2550));

QString amountText(double amount)
{
    return WireFormats::realText(amount) + QStringLiteral(" جنيه");
}

void printLoaded(const QList<Student> &students, const QList<Teacher> &teachers,
    const QList<Subject> &subjects, const QList<Payment> &payments, const QList<Group> &groups)
{
    Console::print(QStringLiteral(
        "📊 [ReportsBloc] الطلاب: %1 | المعلمون: %2 | المواد: %3 | المدفوعات: %4 | المجموعات: %5")
                       .arg(students.size())
                       .arg(teachers.size())
                       .arg(subjects.size())
                       .arg(payments.size())
                       .arg(groups.size()));
    for (const Subject &subject : subjects) {
        Console::print(QStringLiteral("   📚 [ReportsBloc] %1: الرسوم %2، الطلاب %3")
                           .arg(subject.name, WireFormats::realText(subject.fee))
                           .arg(subject.studentCount));
    }
    for (const Group &group : groups) {
        // A group with no teacher id and one with an empty id print the same placeholder.
        const QString teacher
            = group.teacherId && !group.teacherId->isEmpty() ? *group.teacherId : QStringLiteral("لا يوجد");
        Console::print(QStringLiteral("   👥 [ReportsBloc] %1: الرسوم %2، الطلاب %3، المعلم %4")
                           .arg(group.groupName, WireFormats::realText(group.monthlyFee.value_or(0)))
                           .arg(group.currentStudents)
                           .arg(teacher));
    }
}

// Drops `report` on a worker thread, where its rows are freed when it held the last reference.
void letGoOffThread(std::optional<ReportData> report)
{
    // An empty optional starts no task. The lambda must be mutable, since reset() changes its
    // captured copy, and the move leaves no second reference behind in this function.
    if (report)
        QThreadPool::globalInstance()->start([report = std::move(report)]() mutable { report.reset(); });
}

} // namespace

ReportsBloc::ReportsBloc(Repositories repositories, QObject *parent)
    : Bloc(ReportsState {}, parent)
    , m_repositories(repositories)
{
    on<LoadReportData>([this](LoadReportData event) { return _onLoadReportData(event); });
    on<GenerateReport>([this](GenerateReport event) { return _onGenerateReport(std::move(event)); });
}

QString ReportsBloc::_getReportTitle(const QString &reportType)
{
    // Built once, on the first call, and shared by later ones. The lookup is exact and
    // case-sensitive, so "General" gets the fallback title.
    static const QHash<QString, QString> titles {
        { QStringLiteral("general"), QStringLiteral("تقرير عام") },
        { QStringLiteral("students"), QStringLiteral("تقرير الطلاب") },
        { QStringLiteral("payments"), QStringLiteral("تقرير المالية") },
        { QStringLiteral("attendance"), QStringLiteral("تقرير الحضور") },
        { QStringLiteral("teachers"), QStringLiteral("تقرير المعلمين") },
        { QStringLiteral("subjects"), QStringLiteral("تقرير المواد") },
    };
    return titles.value(reportType, QStringLiteral("تقرير"));
}

QCoro::Task<> ReportsBloc::_onLoadReportData(LoadReportData)
{
    // The object may be destroyed while this coroutine is suspended. QPointer then reads as null,
    // and it lives in the coroutine's own frame, so it can still be asked after the object is
    // gone.
    QPointer<ReportsBloc> alive(this);
    // Taken before the first await, so numbers follow the order in which the handlers start. If
    // load 1 is waiting when load 2 raises the counter to 2, load 1 resumes, finds 1 != 2 and
    // stops.
    const quint64 thisLoad = ++m_newestLoad;
    // A load overtaken by a newer one leaves the state to the newer one.
    const auto overtaken = [&] {
        // Must come before the comparison below, because m_newestLoad belongs to the object that
        // may no longer exist.
        if (!alive)
            return true;
        if (thisLoad == m_newestLoad)
            return false;
        Console::print(
            QStringLiteral("⏭️ [ReportsBloc] أُهمل تحميل سبقه تحميل أحدث"));
        return true;
    };
    // Only the status changes here, so the earlier figures and report stay in the state while the
    // reads run.
    emitState(state().copyWith(ReportsStatus::loading));
    Console::print(rule);
    Console::print(QStringLiteral("💰 [ReportsBloc] بدء تحميل البيانات المالية..."));
    Console::print(rule);
    try {
        // The reads run one after another, each followed by a check, so an overtaken load asks for
        // nothing further. Students, payments and groups are not const because they are moved into
        // the worker below; a const list would be copied instead.
        QList<Student> students = co_await m_repositories.students.getStudents();
        if (overtaken())
            co_return;
        const QList<Teacher> teachers = co_await m_repositories.teachers.getTeachers();
        if (overtaken())
            co_return;
        const QList<Subject> subjects = co_await m_repositories.subjects.getSubjects();
        if (overtaken())
            co_return;
        QList<Payment> payments = co_await m_repositories.payments.getPayments();
        if (overtaken())
            co_return;
        QList<Group> groups = co_await m_repositories.groups.getGroups();
        if (overtaken())
            co_return;
        // Runs after the fifth list has arrived, so a load that fails or is overtaken earlier
        // prints no counts.
        printLoaded(students, teachers, subjects, payments, groups);
        const AttendanceStats stats = co_await m_repositories.attendance.getAttendanceStats();
        if (overtaken())
            co_return;
        const double attendanceRate = stats.rate;
        Console::print(QStringLiteral("📅 [ReportsBloc] الحضور: ") + stats.logText());

        // One reading of the clock serves both the month asked for here and the trend computed
        // below. Two readings around midnight at a month's end could name different months.
        const QDateTime now = Clock::instance().now();
        const RevenueReport revenueReport
            = co_await m_repositories.payments.getCenterRevenueReport(now.date().month(), now.date().year());
        if (overtaken())
            co_return;
        struct Analytics
        {
            ReportAnalytics::MonthRevenue month;
            QList<QVariantMap> teachersRanked;
            QList<QVariantMap> trend;
        };
        // Counted before the list is moved into the worker, since its size means nothing
        // afterwards.
        const qsizetype studentCount = students.size();
        // Walking a large centre's payments would hold the UI thread; so would letting go of them and
        // of the roster, so they go with the worker.
        QFuture<Analytics> computing
            = QtConcurrent::run([revenueReport, subjects, groups = std::move(groups), teachers,
                                    payments = std::move(payments), students = std::move(students), now] {
                  return Analytics { ReportAnalytics::monthRevenue(revenueReport, subjects),
                      ReportAnalytics::topTeachers(groups, teachers),
                      ReportAnalytics::monthlyTrend(payments, now) };
              });
        Analytics analytics = co_await computing;
        // Only the object's existence is checked here. A load overtaken during the computation
        // therefore still prints its figures, and the fuller check after the print keeps them out
        // of the state.
        if (!alive)
            co_return;
        const ReportAnalytics::MonthRevenue &month = analytics.month;
        Console::print(
            QStringLiteral("💵 [ReportsBloc] المتوقع: %1 | المحصل: %2 | نسبة التحصيل: %3% | المتأخرات: %4")
                .arg(amountText(month.expectedRevenue), amountText(month.actualRevenue),
                    FormUtils::fixedHalfUp(month.collectionRate, 1), amountText(month.overdueAmount)));
        if (overtaken())
            co_return;

        // Filled without an await between the last check and the emit, so no newer load can slip
        // in on this thread. Fields not set here, the current report among them, keep their
        // values.
        ReportsState::Changes loaded;
        loaded.totalStudents = int(studentCount);
        loaded.totalTeachers = int(teachers.size());
        loaded.totalSubjects = int(subjects.size());
        loaded.totalRevenue = month.actualRevenue;
        loaded.attendanceRate = attendanceRate;
        loaded.expectedRevenue = month.expectedRevenue;
        loaded.actualRevenue = month.actualRevenue;
        loaded.collectionRate = month.collectionRate;
        loaded.overdueAmount = month.overdueAmount;
        loaded.topTeachersByRevenue = std::move(analytics.teachersRanked);
        // Copied rather than moved, as `month` is a const reference into `analytics`. Moving the
        // two neighbouring lists out does not disturb it, since they are separate members.
        loaded.topCoursesByRevenue = month.topCourses;
        loaded.monthlyRevenueTrend = std::move(analytics.trend);
        // Copies the state as it is now, not as it was when the load began, so a report generated
        // during the awaits is kept.
        emitState(state().copyWith(ReportsStatus::success, loaded));
    } catch (...) {
        // Printed before the check, so the failure of an overtaken load still reaches the console.
        // Neither this line nor the next touches a member, which matters when the object is
        // already gone.
        Console::print(QStringLiteral("❌ [ReportsBloc] ") + errorText(std::current_exception()));
        const QString message = UserFacingError::current();
        // C++ does not allow co_await inside a catch block, so anything that has to suspend after
        // a failure must be placed outside it.
        if (overtaken())
            co_return;
        ReportsState::Changes failed;
        failed.errorMessage = message;
        emitState(state().copyWith(ReportsStatus::failure, failed));
    }
}

QCoro::Task<> ReportsBloc::_onGenerateReport(GenerateReport event)
{
    QPointer<ReportsBloc> alive(this);
    // Separate from the load counter: a new load does not cancel a running generation, nor the
    // other way round.
    const quint64 thisGeneration = ++m_newestGeneration;
    emitState(state().copyWith(ReportsStatus::generating));
    // Holds the exception until after the try block, so that success and failure pass through the
    // same check. An overtaken generation's failure is dropped there without being printed.
    std::exception_ptr failure;
    ReportFields data;
    try {
        const QString &kind = event.reportType;
        // Only "general", "payments" and "attendance" use the event's period; the other kinds
        // cover their whole lists. An unlisted kind matches no branch and leaves `data` empty, so
        // it ends in success with an empty report under the fallback title.
        if (kind == QStringLiteral("general"))
            data = co_await _generateGeneralReport(event.startDate, event.endDate);
        else if (kind == QStringLiteral("students"))
            data = co_await _generateStudentsReport();
        else if (kind == QStringLiteral("payments"))
            data = co_await _generatePaymentsReport(event.startDate, event.endDate);
        else if (kind == QStringLiteral("attendance"))
            data = co_await _generateAttendanceReport(event.startDate, event.endDate);
        else if (kind == QStringLiteral("teachers"))
            data = co_await _generateTeachersReport();
        else if (kind == QStringLiteral("subjects"))
            data = co_await _generateSubjectsReport();
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, and the short circuit keeps m_newestGeneration from being read
    // once the object is gone.
    if (!alive || thisGeneration != m_newestGeneration)
        co_return;
    // The error text is the only change set, so the report shown before the failed attempt
    // remains.
    if (failure) {
        ReportsState::Changes failed;
        Console::print(QStringLiteral("❌ [ReportsBloc] The report was not made: ") + errorText(failure));
        failed.errorMessage = UserFacingError::text(failure);
        emitState(state().copyWith(ReportsStatus::failure, failed));
        co_return;
    }
    ReportsState::Changes generated;
    // The time is read when the content is complete, not when the report was asked for. The
    // content is moved, so `data` must not be read after this.
    generated.currentReport = ReportData { event.reportType, _getReportTitle(event.reportType),
        Clock::instance().now(), std::move(data) };
    // The report this one replaces may be thousands of rows: it is let go on a worker thread (the
    // last holder frees it; a screen still showing it keeps it).
    std::optional<ReportData> replaced = state().currentReport;
    emitState(state().copyWith(ReportsStatus::success, generated));
    letGoOffThread(std::move(replaced));
}

// Reads six sources in turn, then builds on a worker. An exception from a read leaves through the
// caller's co_await and is caught in _onGenerateReport.
QCoro::Task<ReportFields> ReportsBloc::_generateGeneralReport(QDateTime start, QDateTime end)
{
    QList<Student> students = co_await m_repositories.students.getStudents();
    const QList<Teacher> teachers = co_await m_repositories.teachers.getTeachers();
    const QList<Subject> subjects = co_await m_repositories.subjects.getSubjects();
    const QList<Room> rooms = co_await m_repositories.rooms.getRooms();
    QList<Payment> payments = co_await m_repositories.payments.getPayments();
    const AttendanceStats stats = co_await m_repositories.attendance.getAttendanceStats();
    // The rows go with the worker and are let go there. The future is a named local: GCC destroys
    // a temporary future's task twice when it is awaited in place.
    QFuture<ReportFields> building = QtConcurrent::run(
        [students = std::move(students), teachers, subjects, rooms, payments = std::move(payments), stats,
            start, end] {
            return ReportBuilders::general(students, teachers, subjects, rooms, payments, stats, start, end);
        });
    co_return co_await building;
}

QCoro::Task<ReportFields> ReportsBloc::_generateStudentsReport()
{
    QList<Student> students = co_await m_repositories.students.getStudents();
    QFuture<ReportFields> building
        = QtConcurrent::run([students = std::move(students)] { return ReportBuilders::students(students); });
    co_return co_await building;
}

QCoro::Task<ReportFields> ReportsBloc::_generatePaymentsReport(QDateTime start, QDateTime end)
{
    // The whole payments list is read; the period reaches only the builder, as a ReportPeriod.
    QList<Payment> payments = co_await m_repositories.payments.getPayments();
    QFuture<ReportFields> building = QtConcurrent::run([payments = std::move(payments), start, end] {
        return ReportBuilders::payments(payments, ReportBuilders::ReportPeriod(start, end));
    });
    co_return co_await building;
}

QCoro::Task<ReportFields> ReportsBloc::_generateAttendanceReport(QDateTime start, QDateTime end)
{
    // Here the repository is already asked for the period, and the same bounds go to the builder
    // as well. The [=] below copies the records and both dates; no member is used, so `this` is
    // not captured.
    const QList<AttendanceRecord> records = co_await m_repositories.attendance.getAttendanceRange(start, end);
    QFuture<ReportFields> building = QtConcurrent::run(
        [=] { return ReportBuilders::attendance(records, ReportBuilders::ReportPeriod(start, end)); });
    co_return co_await building;
}

// Builds the report right where the coroutine resumes, without a worker, so heavier work added to
// this builder would run on that thread. The subjects report does the same.
QCoro::Task<ReportFields> ReportsBloc::_generateTeachersReport()
{
    const QList<Teacher> teachers = co_await m_repositories.teachers.getTeachers();
    co_return ReportBuilders::teachers(teachers);
}

QCoro::Task<ReportFields> ReportsBloc::_generateSubjectsReport()
{
    const QList<Subject> subjects = co_await m_repositories.subjects.getSubjects();
    co_return ReportBuilders::subjects(subjects);
}
