/*
 * Fetches the centre's reports as coroutines that take the centre's id, ask the backend and turn
 * the JSON rows into domain values. The students report needs two rounds: the enrolments come
 * first, and the ids in them select the users and students rows. StudentsReportMerge then joins
 * the three answers on a worker thread. Failures within the try blocks are printed and thrown on,
 * so a caller still has to handle them.
 */
#include "features/reports/data/reports_repository.h"

#include <QJsonArray>
#include <QSet>

#include <exception>
#include <optional>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "features/reports/data/report_rows.h"
#include "features/reports/data/students_report_merge.h"
#include "features/students/data/students_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/worker_thread.h"

using namespace BackendRequests;

namespace {

// Used for the call and for its error texts, so that both name the same procedure.
const QString profitabilityProcedure = QStringLiteral("get_student_profitability");

QCoro::Task<QJsonArray> rowsWithIds(QString table, QString columns, QStringList ids)
{
    return rowsWhereIn(from(table).select(columns), QStringLiteral("id"), std::move(ids));
}

} // namespace

QCoro::Task<QList<Student>> ReportsRepository::getStudentsReport(StudentsReportFilters filters)
{
    // Stays outside the try, or the catch below would print a missing centre as a failed fetch. In
    // a coroutine the exception reaches the caller when it awaits the task.
    const QString centerId = CenterScope::require(missingCentre);
    try {
        PostgrestBuilder request
            = from(QStringLiteral("student_enrollments"))
                  .select(QStringLiteral("student_user_id, student_id, status, enrolled_at, grade_level"))
                  .eq(QStringLiteral("center_id"), centerId)
                  .isNull(QStringLiteral("deleted_at"));
        // The status has to be narrowed here: the merge applies the search text and the grade but
        // never looks at the status filter.
        if (filters.status)
            request.eq(QStringLiteral("status"), StudentsRemoteSource::_enrollmentStatusOf(*filters.status));
        const QJsonArray enrollments = co_await request.rows();
        // Without enrolments there are no ids to look up, so the other two reads and the worker
        // thread are skipped.
        if (enrollments.isEmpty())
            co_return QList<Student> {};

        // Both reads are sent before either answer is awaited.
        QCoro::Task<QJsonArray> usersRead
            = rowsWithIds(QStringLiteral("users"), QStringLiteral("id, full_name, email, phone, avatar_url"),
                distinctTexts(enrollments, QStringLiteral("student_user_id")));
        // A QCoro task starts running when it is called, not when it is awaited, so this read
        // overlaps the users read.
        QCoro::Task<QJsonArray> studentsRead = rowsWithIds(QStringLiteral("students"), QStringLiteral("*"),
            distinctTexts(enrollments, QStringLiteral("student_id")));
        // A failed first read still waits for the second: left running, its reply could outlive
        // the client it holds, and its frame would never end.
        QJsonArray users;
        // The failure is stored because C++ does not allow co_await inside a catch handler; the
        // wait for the second read has to happen after it.
        std::exception_ptr usersFailure;
        try {
            users = co_await std::move(usersRead);
        } catch (...) {
            usersFailure = std::current_exception();
        }
        if (usersFailure) {
            try {
                co_await std::move(studentsRead);
            } catch (...) {
                // The first failure is the one passed on.
            }
            // Still inside the outer try, so the stored failure is printed there once and then
            // passed on.
            std::rethrow_exception(usersFailure);
        }
        // A failure here needs no such care, as the users read has already finished.
        const QJsonArray students = co_await std::move(studentsRead);
        // Thousands of rows would hold the UI thread: they are joined, sorted and let go on a worker
        // thread, with the time of this moment for an enrolment without one.
        QCoro::Task<QList<Student>> merging = WorkerThread::run(
            [enrollments, users = std::move(users), students, filters, now = Clock::instance().now()] {
                // Runs on the worker thread and touches only its captures. Qt's arrays share their
                // data between copies with atomic counts, so capturing them is cheap. Passing
                // `now` keeps the merge from reading the clock on that thread.
                return StudentsReportMerge::build(enrollments, users, students, filters, now);
            });
        co_return co_await merging;
    } catch (...) {
        Console::print(QStringLiteral("Error fetching students report: ") + currentError());
        // A bare throw passes on the same exception with its type intact, so callers can still
        // tell the failures apart.
        throw;
    }
}

QCoro::Task<QList<AuditLogEntry>> ReportsRepository::getRecentAuditLogs()
{
    const QString centerId = CenterScope::require(missingCentre);
    try {
        // The descending order is what makes the limit keep the newest 50 rows and not an
        // arbitrary 50. The embedded users(full_name) is where auditLogEntry() finds the acting
        // user's name.
        const QJsonArray rows = co_await from(QStringLiteral("audit_logs"))
                                    .select(QStringLiteral("*, users(full_name)"))
                                    .eq(QStringLiteral("center_id"), centerId)
                                    .order(QStringLiteral("created_at"), Qt::DescendingOrder)
                                    .limit(50)
                                    .rows();
        QList<AuditLogEntry> entries;
        entries.reserve(rows.size());
        // toObject() turns a row that is not an object into an empty one, so such a row still
        // yields an entry here, whereas getStudentProfitabilityReport() throws for one.
        for (const QJsonValue &row : rows)
            entries.append(ReportRows::auditLogEntry(row.toObject()));
        co_return entries;
    } catch (...) {
        Console::print(QStringLiteral("Error fetching audit logs: ") + currentError());
        throw;
    }
}

QCoro::Task<QList<StudentProfitability>> ReportsRepository::getStudentProfitabilityReport()
{
    const QString centerId = CenterScope::require(missingCentre);
    try {
        // (The parameters are built apart: GCC 12 cannot compile a braced list inside a co_await.)
        const QJsonObject params { { QStringLiteral("p_center_id"), centerId } };
        const QJsonValue answer = co_await rpc(profitabilityProcedure, params).execute();
        // Needed because toArray() would turn any other answer, such as null, into an empty array,
        // and the failure would look like a report without rows.
        if (!answer.isArray())
            throw FormatException(profitabilityProcedure + QStringLiteral(" did not answer a list"));
        QList<StudentProfitability> rows;
        rows.reserve(answer.toArray().size());
        for (const QJsonValue &row : answer.toArray()) {
            // One such row fails the whole report; the rows read before it are dropped with the
            // list.
            if (!row.isObject())
                throw FormatException(
                    profitabilityProcedure + QStringLiteral(" answered a row that is not an object"));
            rows.append(ReportRows::studentProfitability(row.toObject()));
        }
        co_return rows;
    } catch (...) {
        // The format failures thrown above pass through here too, so they are printed like a
        // failed request.
        Console::print(QStringLiteral("Error fetching student profitability (") + profitabilityProcedure
            + QStringLiteral("): ") + currentError());
        throw;
    }
}
