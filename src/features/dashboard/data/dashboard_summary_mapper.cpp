/*
 * Reads a loosely shaped JSON summary into typed values, and converts the summary to and from its
 * cache text. The top-level figures go through the strict JsonRead helpers, whereas fields inside
 * list rows go through lenient helpers that fall back to a default. The list readers share one
 * pattern: rowsOf filters the elements and each remaining row becomes one value. The current time
 * is passed in, so dates derived from it agree within one summary.
 */
#include "features/dashboard/data/dashboard_summary_mapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <limits>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/dashboard/data/summary_map_read.h"
#include "shared/models/week_days.h"

namespace {

// Used for counts, where a fraction is cut off: 12.9 becomes 12. A figure that is absent counts as
// 0.
qint64 wholeFigure(const QJsonObject &summary, const QString &key)
{
    return JsonRead::truncatedWhole(JsonRead::field(summary, key)).value_or(0);
}

double realFigure(const QJsonObject &summary, const QString &key)
{
    return JsonRead::strictReal(JsonRead::field(summary, key)).value_or(0);
}

// Keeps "no text" apart from an empty text, which matters to fields that are optional themselves;
// textOr removes that difference.
std::optional<QString> textOf(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString textOr(const QJsonObject &row, const QString &key, const QString &fallback = QString())
{
    return textOf(row, key).value_or(fallback);
}

// Unlike realFigure this does not throw on another kind: an amount sent as the text "250" gives
// the fallback, so one odd row does not fail the whole summary.
double numberOr(const QJsonObject &row, const QString &key, double fallback = 0)
{
    const QJsonValue value = row.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// Absent, non-text and unparsable dates all come out as none, and each caller decides what that
// means.
std::optional<QDateTime> dateOf(const QJsonObject &row, const QString &key)
{
    const std::optional<QString> text = textOf(row, key);
    return text ? WireFormats::parseIsoDateTime(*text) : std::nullopt;
}

// The rows of a list; a list of another kind is none, an element that is no object is left out.
QList<QJsonObject> rowsOf(const QJsonObject &summary, const QString &key)
{
    QList<QJsonObject> rows;
    const QJsonValue value = summary.value(key);
    if (!value.isArray())
        return rows;
    for (const QJsonValue &element : value.toArray()) {
        // Skipping an element shortens the list, so positions in the result need not match those
        // in the JSON array.
        if (element.isObject())
            rows.append(element.toObject());
    }
    return rows;
}

DashboardStats statsOf(const QJsonObject &summary)
{
    DashboardStats stats;
    stats.studentCount = wholeFigure(summary, QStringLiteral("student_count"));
    stats.courseCount = wholeFigure(summary, QStringLiteral("course_count"));
    stats.todayRevenue = realFigure(summary, QStringLiteral("today_revenue"));
    stats.monthlyRevenue = realFigure(summary, QStringLiteral("monthly_revenue_total"));
    stats.todaySessionsCount = wholeFigure(summary, QStringLiteral("today_sessions_count"));
    stats.completedSessions = wholeFigure(summary, QStringLiteral("completed_sessions"));
    stats.attendanceRate = realFigure(summary, QStringLiteral("attendance_rate"));
    stats.groupCount = wholeFigure(summary, QStringLiteral("group_count"));
    stats.fullGroups = wholeFigure(summary, QStringLiteral("full_groups"));
    // The next session's time and name stay optional, so having no next session differs from
    // having one with an empty name.
    stats.nextSessionTime = textOf(summary, QStringLiteral("next_session_time"));
    stats.nextSessionName = textOf(summary, QStringLiteral("next_session_name"));
    return stats;
}

SessionStatus sessionStatusOf(const QJsonObject &row)
{
    // The comparison is exact and case-sensitive. A missing status, or an unknown one such as
    // "Completed", counts as scheduled.
    const QString status = textOr(row, QStringLiteral("status"));
    if (status == u"completed")
        return SessionStatus::completed;
    if (status == u"cancelled")
        return SessionStatus::cancelled;
    return SessionStatus::scheduled;
}

QList<ScheduleSession> todaySessionsOf(const QJsonObject &summary, QDate today)
{
    QList<ScheduleSession> sessions;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("today_sessions_list"))) {
        ScheduleSession s;
        s.id = textOr(row, QStringLiteral("id"));
        s.subjectId = textOr(row, QStringLiteral("subjectId"));
        s.subjectName = textOr(row, QStringLiteral("subjectName"));
        s.teacherId = textOr(row, QStringLiteral("teacherId"));
        s.teacherName = textOr(row, QStringLiteral("teacherName"));
        s.roomId = textOr(row, QStringLiteral("roomId"));
        // A room without a name gets this visible label, while the other missing texts become
        // empty strings.
        s.roomName = textOr(row, QStringLiteral("roomName"), QStringLiteral("غير محدد"));
        // The weekday comes from the given day and not from the row, since the list holds today's
        // sessions.
        s.dayOfWeek = WeekDays::fromDate(today);
        s.startTime = textOr(row, QStringLiteral("startTime"));
        s.endTime = textOr(row, QStringLiteral("endTime"));
        s.status = sessionStatusOf(row);
        s.groupName = textOf(row, QStringLiteral("groupName"));
        sessions.append(s);
    }
    return sessions;
}

QList<Payment> overduePaymentsOf(const QJsonObject &summary, QDate today)
{
    QList<Payment> payments;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("overdue_invoices_list"))) {
        Payment p;
        p.id = textOr(row, QStringLiteral("id"));
        p.studentId = textOr(row, QStringLiteral("studentId"));
        p.studentName = textOr(row, QStringLiteral("studentName"));
        p.amount = numberOr(row, QStringLiteral("amount"));
        p.paidAmount = 0;
        p.method = PaymentMethod::cash;
        p.status = PaymentStatus::overdue;
        // A due date that is missing or unreadable stays none; the payment is kept.
        p.dueDate = dateOf(row, QStringLiteral("dueDate"));
        // The month is plain digits without a leading zero, so March gives "3".
        p.month = QString::number(today.month());
        p.isOverdue = false;
        payments.append(p);
    }
    return payments;
}

QList<AttendanceChartDay> weeklyAttendanceOf(const QJsonObject &summary)
{
    QList<AttendanceChartDay> days;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("weekly_attendance_chart"))) {
        // A day whose date cannot be read keeps its place in the series with no date, and its
        // numbers are still used.
        const std::optional<QDateTime> date = dateOf(row, QStringLiteral("date"));
        days.append(AttendanceChartDay {
            date ? std::optional<QDate>(date->date()) : std::nullopt,
            qint64(numberOr(row, QStringLiteral("present"))),
            qint64(numberOr(row, QStringLiteral("absent"))),
        });
    }
    return days;
}

QList<RevenueChartMonth> monthlyRevenueOf(const QJsonObject &summary)
{
    QList<RevenueChartMonth> months;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("monthly_revenue_chart")))
        months.append(RevenueChartMonth {
            textOr(row, QStringLiteral("month")), numberOr(row, QStringLiteral("revenue")) });
    return months;
}

QList<StageCount> studentDistributionOf(const QJsonObject &summary)
{
    QList<StageCount> stages;
    // The count stays a real number here, and no share is worked out at this stage.
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("student_distribution")))
        stages.append(
            StageCount { textOr(row, QStringLiteral("stage")), numberOr(row, QStringLiteral("count")) });
    return stages;
}

QList<AppNotification> notificationsOf(const QJsonObject &summary, const QDateTime &now)
{
    QList<AppNotification> notifications;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("recent_notifications"))) {
        AppNotification n;
        n.id = textOr(row, QStringLiteral("id"));
        n.title = textOr(row, QStringLiteral("title"));
        n.body = textOr(row, QStringLiteral("body"));
        // A notification without a readable time is dated now, so the field always holds a value.
        // Such a row gets a new time at each mapping.
        n.createdAt = dateOf(row, QStringLiteral("created_at")).value_or(now);
        notifications.append(n);
    }
    return notifications;
}

// A setup step counts as done only when its flag is present and true.
bool isDone(const QJsonObject &checklist, const QString &key)
{
    return SummaryMapRead::flag(checklist, key).value_or(false);
}

} // namespace

DashboardSummary DashboardSummaryMapper::fromJson(const QJsonObject &summary, const QDateTime &now)
{
    // The day is taken once from now, so the sessions' weekday and the payments' month cannot fall
    // on different sides of midnight.
    const QDate today = now.date();
    const QJsonValue pulse = summary.value(QStringLiteral("center_pulse"));
    const QJsonValue forecast = summary.value(QStringLiteral("financial_forecast"));
    DashboardSummary result;
    // This looks at the object as passed in, after any overlay. Local figures inserted for a
    // summary without keys therefore make it non-empty, even when they are all 0.
    result.isEmpty = summary.isEmpty();
    // The strict figures are read first, so a broken one throws before any list is built.
    result.stats = statsOf(summary);
    result.todaySessions = todaySessionsOf(summary, today);
    result.overduePayments = overduePaymentsOf(summary, today);
    result.recentNotifications = notificationsOf(summary, now);
    result.weeklyAttendance = weeklyAttendanceOf(summary);
    result.monthlyRevenue = monthlyRevenueOf(summary);
    result.studentDistribution = studentDistributionOf(summary);
    // A missing map, or a value of another kind, gives a default-built pulse; the forecast below
    // follows the same rule.
    result.centerPulse = pulse.isObject() ? centerPulseOf(pulse.toObject()) : CenterPulse {};
    result.financialForecast
        = forecast.isObject() ? financialForecastOf(forecast.toObject()) : FinancialForecast {};
    return result;
}

CenterPulse DashboardSummaryMapper::centerPulseOf(const QJsonObject &pulse)
{
    using namespace SummaryMapRead;
    CenterPulse result;
    const qint64 score = whole(pulse, QStringLiteral("score")).value_or(0);
    // The score is read as 64 bits but stored as an int, so it is limited to the int range before
    // the cast. A score of 3,000,000,000 becomes 2,147,483,647 instead of an unrelated number.
    result.score
        = int(std::clamp<qint64>(score, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    result.message = text(pulse, QStringLiteral("message")).value_or(QString());
    // The fallback is the value the new object already holds, so the default status is defined in
    // one place, the type itself.
    result.status = text(pulse, QStringLiteral("status")).value_or(result.status);
    result.isNewCenter = flag(pulse, QStringLiteral("is_new_center")).value_or(false);
    if (const std::optional<QJsonObject> checklist = object(pulse, QStringLiteral("checklist"))) {
        // The flags are filled in by position, so their order must match the member order of
        // CenterSetupChecklist. Without a checklist object the member keeps its default.
        result.checklist = CenterSetupChecklist {
            isDone(*checklist, QStringLiteral("has_courses")),
            isDone(*checklist, QStringLiteral("has_groups")),
            isDone(*checklist, QStringLiteral("has_students")),
            isDone(*checklist, QStringLiteral("has_invoices")),
        };
    }
    return result;
}

FinancialForecast DashboardSummaryMapper::financialForecastOf(const QJsonObject &forecast)
{
    using namespace SummaryMapRead;
    FinancialForecast result;
    result.hasData = flag(forecast, QStringLiteral("has_data")).value_or(false);
    result.message = text(forecast, QStringLiteral("message")).value_or(QString());
    result.tips = texts(forecast, QStringLiteral("tips")).value_or(QStringList());
    result.status = text(forecast, QStringLiteral("status")).value_or(result.status);
    result.currentRevenue = real(forecast, QStringLiteral("current_revenue")).value_or(0);
    result.projectedRevenue = real(forecast, QStringLiteral("projected_revenue")).value_or(0);
    result.lastMonthRevenue = real(forecast, QStringLiteral("last_month_revenue")).value_or(0);
    result.pendingInvoices = real(forecast, QStringLiteral("pending_invoices")).value_or(0);
    result.growthPercent = real(forecast, QStringLiteral("growth_percent")).value_or(0);
    result.daysPassed = whole(forecast, QStringLiteral("days_passed")).value_or(0);
    // The total falls back to the type's own default, while the days passed fall back to 0.
    result.daysTotal = whole(forecast, QStringLiteral("days_total")).value_or(result.daysTotal);
    return result;
}

QString DashboardSummaryMapper::toCacheText(const QJsonObject &answer)
{
    // JSON is written as UTF-8 bytes, so decoding them as UTF-8 keeps Arabic names intact;
    // fromCacheText makes the reverse conversion.
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> DashboardSummaryMapper::fromCacheText(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The parse error must be tested before the kind, because a failed parse gives a null
    // document, which would otherwise pass for valid JSON of another kind. The text "[]" parses
    // and gives none, whereas a truncated "{" throws.
    if (error.error != QJsonParseError::NoError)
        throw JsonReadError(error.errorString());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
