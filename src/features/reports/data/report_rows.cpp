/*
 * Copies the fields of backend rows into the report structs, by way of the shared JSON readers and
 * three local ones. The local readers answer none where a field cannot be used, so one odd field
 * does not cost the rest of its row.
 */
#include "features/reports/data/report_rows.h"

#include <cmath>

#include "core/utils/json_read.h"

using namespace JsonRead;

namespace {

// Takes texts only: a number 12 gives none and not "12", while an empty text stays an empty text.
std::optional<QString> textAt(const QJsonObject &row, const QString &key)
{
    const Field value = field(row, key);
    return value.value.isString() ? std::optional(value.value.toString()) : std::nullopt;
}

// Keeps the value's own kind: a JSON object becomes a map and an array a list.
std::optional<QVariant> valueAt(const QJsonObject &row, const QString &key)
{
    const Field value = field(row, key);
    return value.isPresent() ? std::optional(value.value.toVariant()) : std::nullopt;
}

// A number, or a text holding one.
std::optional<double> numberAt(const QJsonObject &row, const QString &key)
{
    // NaN marks "not readable". JSON has no such number, whereas a fallback of 0 could not be told
    // from a real zero amount.
    const double read = number(field(row, key), std::nan(""));
    return std::isnan(read) ? std::nullopt : std::optional(read);
}

} // namespace

AuditLogEntry ReportRows::auditLogEntry(const QJsonObject &row)
{
    AuditLogEntry entry;
    entry.id = text(field(row, QStringLiteral("id")));
    entry.actionType = text(field(row, QStringLiteral("action_type")));
    entry.tableName = text(field(row, QStringLiteral("table_name")));
    // toObject() gives an empty object when "users" is missing, null or of another kind, so the
    // name becomes none without a separate test.
    entry.userFullName = textAt(row.value(QStringLiteral("users")).toObject(), QStringLiteral("full_name"));
    entry.createdAt = dateTime(field(row, QStringLiteral("created_at")));
    entry.oldData = valueAt(row, QStringLiteral("old_data"));
    entry.newData = valueAt(row, QStringLiteral("new_data"));
    return entry;
}

StudentProfitability ReportRows::studentProfitability(const QJsonObject &row)
{
    StudentProfitability figures;
    figures.studentId = optionalText(field(row, QStringLiteral("student_id")));
    figures.studentName = textAt(row, QStringLiteral("student_name"));
    figures.totalPaid = numberAt(row, QStringLiteral("total_paid"));
    figures.totalInvoiced = numberAt(row, QStringLiteral("total_invoiced"));
    // The count is read as a double and cut to a whole number, so 3.0 gives 3; an unreadable one
    // leaves the field at its default.
    if (const std::optional<double> courses = numberAt(row, QStringLiteral("active_courses_count")))
        figures.activeCoursesCount = qint64(*courses);
    figures.paymentReliability = numberAt(row, QStringLiteral("payment_reliability"));
    figures.status = textAt(row, QStringLiteral("status"));
    return figures;
}
