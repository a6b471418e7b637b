#include "features/dashboard/bloc/dashboard_summary_reader.h"

#include <QJsonArray>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "shared/models/week_days.h"

namespace {

qint64 wholeFigure(const QJsonObject &summary, const QString &key)
{
    return JsonRead::truncatedWhole(JsonRead::field(summary, key)).value_or(0);
}

double realFigure(const QJsonObject &summary, const QString &key)
{
    return JsonRead::strictReal(JsonRead::field(summary, key)).value_or(0);
}

std::optional<QString> textOf(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QString textOr(const QJsonObject &row, const QString &key, const QString &fallback = QString())
{
    return textOf(row, key).value_or(fallback);
}

double numberOr(const QJsonObject &row, const QString &key, double fallback = 0)
{
    const QJsonValue value = row.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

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
    stats.nextSessionTime = textOf(summary, QStringLiteral("next_session_time"));
    stats.nextSessionName = textOf(summary, QStringLiteral("next_session_name"));
    return stats;
}

SessionStatus sessionStatusOf(const QJsonObject &row)
{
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
        s.roomName = textOr(row, QStringLiteral("roomName"), QStringLiteral("غير محدد"));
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
        p.dueDate = dateOf(row, QStringLiteral("dueDate"));
        p.month = QString::number(today.month());
        p.isOverdue = false;
        payments.append(p);
    }
    return payments;
}

QList<QVariantMap> weeklyAttendanceOf(const QJsonObject &summary)
{
    QList<QVariantMap> days;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("weekly_attendance_chart"))) {
        const std::optional<QDateTime> date = dateOf(row, QStringLiteral("date"));
        days.append(QVariantMap{
            {QStringLiteral("day"), date ? WeekDays::arabicName(WeekDays::fromDate(date->date())) : QStringLiteral("---")},
            {QStringLiteral("present"), qint64(numberOr(row, QStringLiteral("present")))},
            {QStringLiteral("absent"), qint64(numberOr(row, QStringLiteral("absent")))},
        });
    }
    return days;
}

QList<QVariantMap> monthlyRevenueOf(const QJsonObject &summary)
{
    QList<QVariantMap> months;
    for (const QJsonObject &row : rowsOf(summary, QStringLiteral("monthly_revenue_chart")))
        months.append(row.toVariantMap());
    return months;
}

QList<QVariantMap> studentDistributionOf(const QJsonObject &summary)
{
    const QList<QJsonObject> rows = rowsOf(summary, QStringLiteral("student_distribution"));
    double total = 0;
    for (const QJsonObject &row : rows)
        total += numberOr(row, QStringLiteral("count"));
    QList<QVariantMap> stages;
    for (const QJsonObject &row : rows) {
        QVariantMap stage = row.toVariantMap();
        stage.insert(QStringLiteral("percentage"),
                     total == 0 ? 0.0 : numberOr(row, QStringLiteral("count")) / total * 100);
        stages.append(stage);
    }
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
        n.createdAt = dateOf(row, QStringLiteral("created_at")).value_or(now);
        notifications.append(n);
    }
    return notifications;
}

} // namespace

DashboardState::Changes DashboardSummaryReader::read(const QJsonObject &summary, const QDateTime &now)
{
    const QDate today = now.date();
    const QJsonValue pulse = summary.value(QStringLiteral("center_pulse"));
    const QJsonValue forecast = summary.value(QStringLiteral("financial_forecast"));
    DashboardState::Changes changes;
    changes.stats = statsOf(summary);
    changes.todaySessions = todaySessionsOf(summary, today);
    changes.overduePayments = overduePaymentsOf(summary, today);
    changes.weeklyAttendance = weeklyAttendanceOf(summary);
    changes.monthlyRevenue = monthlyRevenueOf(summary);
    changes.studentDistribution = studentDistributionOf(summary);
    changes.recentNotifications = notificationsOf(summary, now);
    changes.centerPulse = pulse.isObject() ? pulse.toObject().toVariantMap()
                                           : QVariantMap{{QStringLiteral("score"), 0}};
    changes.financialForecast = forecast.isObject() ? forecast.toObject().toVariantMap() : QVariantMap();
    return changes;
}
