/*
 * Fetches computed figures from the backend: a student's balance, siblings and account statement,
 * and the centre's revenue for a month. Each call takes the current centre, queries a procedure or
 * tables limited by it, and shapes the answer into a fixed form for the caller. Failures are
 * handled in two ways: the balance, sibling and revenue reads log the error and give an empty
 * result, while the account statement logs it and throws it on. The helpers at the top even out
 * the shapes an answer can come in.
 */
#include "features/payments/data/payments_remote_source.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/utils/json_read.h"
#include "platform/console.h"

using BackendRequests::currentError;
using BackendRequests::from;
using BackendRequests::rowsWhereIn;
using BackendRequests::rpc;

// The backend's figures of a student or the centre: read only, most of them never failing.

namespace {

// The shared answer for every case without a usable result. It has no "siblings" or "student_name"
// key, which the full answer of getSiblingInfo does have, so readers must allow for their absence.
QJsonObject noSiblings()
{
    return QJsonObject { { QStringLiteral("has_siblings"), false }, { QStringLiteral("sibling_count"), 0 } };
}

QString compact(const QJsonValue &value)
{
    // QJsonDocument holds only an object or an array, so plain values such as numbers and text
    // take the last path.
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return JsonRead::textOf(value);
}

// A procedure that returns a table answers with a list of one row.
QJsonObject firstRow(const QJsonValue &answer)
{
    if (answer.isArray()) {
        const QJsonArray rows = answer.toArray();
        // A list without rows gives an empty object, just as an answer that is neither list nor
        // map does below.
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    return answer.toObject();
}

QJsonObject requireMap(const QJsonValue &answer, const QString &procedure)
{
    // A list or a null would silently turn into an empty map in toObject; throwing keeps a wrong
    // answer apart from an empty statement or report.
    if (!answer.isObject())
        throw FormatException(procedure + QStringLiteral(" did not answer with a map"));
    return answer.toObject();
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> PaymentsRemoteSource::getStudentBalance(QString studentId)
{
    try {
        Console::print(QStringLiteral("💰 [getStudentBalance] Fetching for student: ") + studentId);
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        // Without a centre there is nothing to ask for, and the caller gets the same nullopt as
        // after a failed read.
        if (!centerId)
            co_return std::nullopt;
        const QJsonObject params { { QStringLiteral("p_student_id"), studentId },
            { QStringLiteral("p_center_id"), *centerId } };
        const QJsonValue answer
            = co_await rpc(QStringLiteral("get_student_balance_summary"), params).execute();
        Console::print(QStringLiteral("   raw: ") + compact(answer));
        const QJsonObject row = firstRow(answer);
        QJsonObject balance;
        // Copies just these three figures, so the result has the same keys whatever else the
        // procedure returns.
        for (const char *key : { "total_due", "total_paid", "balance" })
            balance.insert(QLatin1String(key), JsonRead::number(JsonRead::field(row, QLatin1String(key))));
        Console::print(QStringLiteral("   parsed: ") + compact(balance));
        co_return balance;
    } catch (...) {
        Console::print(QStringLiteral("❌ [getStudentBalance] Error: ") + currentError());
        co_return std::nullopt;
    }
}

// Treats students as siblings when they share a phone text and have an accepted enrollment in this
// centre. It reads the student's phone, then the accepted student ids, then the students matching
// both. Any missing piece ends early with noSiblings.
QCoro::Task<QJsonObject> PaymentsRemoteSource::getSiblingInfo(QString studentId)
{
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return noSiblings();
        const PostgrestBuilder studentRead = from(QStringLiteral("students"))
                                                 .select(QStringLiteral("phone,full_name"))
                                                 .eq(QStringLiteral("id"), studentId);
        const std::optional<QJsonObject> student = co_await studentRead.maybeSingle();
        if (!student)
            co_return noSiblings();
        const QJsonValue phone = student->value(QStringLiteral("phone"));
        // A blank phone must stop here: used as a filter, it would match every other student with
        // the same blank phone and make them siblings.
        if (!phone.isString() || phone.toString().trimmed().isEmpty())
            co_return noSiblings();
        const QString name = JsonRead::text(JsonRead::field(*student, QStringLiteral("full_name")));

        QStringList acceptedIds;
        // This read has its own guard, so its failure ends in a plain noSiblings without the error
        // line of the outer handler.
        try {
            const PostgrestBuilder enrollments
                = from(QStringLiteral("student_enrollments"))
                      .select(QStringLiteral("student_id"))
                      .eq(QStringLiteral("center_id"), *centerId)
                      .eq(QStringLiteral("status"), QStringLiteral("accepted"));
            for (const QJsonValue &row : co_await enrollments.rows()) {
                const QString id
                    = JsonRead::text(JsonRead::field(row.toObject(), QStringLiteral("student_id")));
                if (!id.isEmpty())
                    acceptedIds.append(id);
            }
        } catch (...) {
            // Drops ids gathered before a failure part way through the rows, so a partial list is
            // not used.
            acceptedIds.clear();
        }
        // With no accepted student there can be no match, so the second read of the students is
        // spared.
        if (acceptedIds.isEmpty())
            co_return noSiblings();

        // The phone is compared as stored, not trimmed, so the same number written with other
        // spacing does not match. The student is excluded by id; otherwise an accepted student
        // would come back as their own sibling.
        const QJsonArray samePhone = co_await rowsWhereIn(from(QStringLiteral("students"))
                                                              .select(QStringLiteral("id,full_name"))
                                                              .eq(QStringLiteral("phone"), phone.toString())
                                                              .neq(QStringLiteral("id"), studentId),
            QStringLiteral("id"), acceptedIds);
        QJsonArray siblings;
        for (const QJsonValue &row : samePhone) {
            const QJsonObject sibling = row.toObject();
            siblings.append(QJsonObject {
                { QStringLiteral("id"), JsonRead::text(JsonRead::field(sibling, QStringLiteral("id"))) },
                { QStringLiteral("name"),
                    JsonRead::text(JsonRead::field(sibling, QStringLiteral("full_name"))) },
            });
        }
        // The name is appended after arg has run, so a "%1" inside a name is not replaced by the
        // count.
        Console::print(QStringLiteral("👨👩👧 [Sibling] Found %1 sibling(s) for ").arg(siblings.size()) + name);
        co_return QJsonObject {
            { QStringLiteral("has_siblings"), !siblings.isEmpty() },
            { QStringLiteral("sibling_count"), siblings.size() },
            { QStringLiteral("siblings"), siblings },
            { QStringLiteral("student_name"), name },
        };
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [Sibling] Error: ") + currentError());
        co_return noSiblings();
    }
}

QCoro::Task<QJsonObject> PaymentsRemoteSource::getStudentAccountStatement(QString studentId)
{
    // Stands outside the guard, so a missing centre throws to the caller without being logged as a
    // failed fetch.
    const QString centerId = CenterScope::require();
    try {
        Console::print(QStringLiteral("📊 [getStudentAccountStatement] Fetching for student: ") + studentId);
        const QJsonObject params { { QStringLiteral("p_student_id"), studentId },
            { QStringLiteral("p_center_id"), centerId } };
        const QJsonValue answer
            = co_await rpc(QStringLiteral("get_student_account_statement"), params).execute();
        co_return requireMap(answer, QStringLiteral("get_student_account_statement"));
    } catch (...) {
        Console::print(QStringLiteral("❌ [getStudentAccountStatement] Error: ") + currentError());
        // Unlike the other figures, the statement passes its failure on, including the one
        // requireMap throws, so the caller can tell a failure from a statement.
        throw;
    }
}

QCoro::Task<RevenueReport> PaymentsRemoteSource::getCenterRevenueReport(int month, int year)
{
    // Declared before the guard because it is filled inside and converted after it.
    QJsonObject report;
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        // With no centre the caller gets a default report, the same value a failed read gives
        // below.
        if (!centerId)
            co_return RevenueReport {};
        Console::print(QStringLiteral("📊 [RevenueReport] Fetching smart revenue report..."));
        const QJsonObject params {
            { QStringLiteral("p_center_id"), *centerId },
            { QStringLiteral("p_month"), month },
            { QStringLiteral("p_year"), year },
        };
        const QJsonValue answer = co_await rpc(QStringLiteral("get_center_revenue_report"), params).execute();
        // Checked inside the guard: an answer that is no map counts as a failed read, whereas a
        // map with unfit fields goes on to fromJson.
        report = requireMap(answer, QStringLiteral("get_center_revenue_report"));
        Console::print(QStringLiteral("   Expected: ")
            + JsonRead::textOf(report.value(QStringLiteral("expected_revenue"))) + QStringLiteral(" جنيه"));
        Console::print(QStringLiteral("   Actual: ")
            + JsonRead::textOf(report.value(QStringLiteral("actual_revenue"))) + QStringLiteral(" جنيه"));
        Console::print(QStringLiteral("   Collection rate: ")
            + JsonRead::textOf(report.value(QStringLiteral("collection_rate"))) + QStringLiteral("%"));
    } catch (...) {
        Console::print(QStringLiteral("❌ [getCenterRevenueReport] Error: ") + currentError());
        co_return RevenueReport {};
    }
    // Read outside the guard: a report of the wrong shape is no failed read, and its reader shows it.
    co_return RevenueReport::fromJson(report);
}
