/*
 * Reshapes a typed summary into a full set of replacements for DashboardState::copyWith. Most
 * values are copied across, while the three chart series become lists of string-keyed maps, row
 * for row and in the order received. The error message is the one replacement left unset, so
 * copyWith keeps whatever message the state already had.
 */
#include "features/dashboard/bloc/dashboard_summary_reader.h"

#include "shared/models/week_days.h"

namespace {

// {"day": the weekday's Arabic name, "---" without a date, "present", "absent"}.
QList<QVariantMap> weeklyAttendanceOf(const QList<AttendanceChartDay> &days)
{
    QList<QVariantMap> rows;
    rows.reserve(days.size());
    // A day without a date still gives a row, so its attendance numbers are not dropped from the
    // series.
    for (const AttendanceChartDay &day : days) {
        rows.append(QVariantMap {
            { QStringLiteral("day"),
                day.date ? WeekDays::arabicName(WeekDays::fromDate(*day.date)) : QStringLiteral("---") },
            { QStringLiteral("present"), day.present },
            { QStringLiteral("absent"), day.absent },
        });
    }
    return rows;
}

QList<QVariantMap> monthlyRevenueOf(const QList<RevenueChartMonth> &months)
{
    QList<QVariantMap> rows;
    rows.reserve(months.size());
    for (const RevenueChartMonth &month : months)
        rows.append(QVariantMap {
            { QStringLiteral("month"), month.month }, { QStringLiteral("revenue"), month.revenue } });
    return rows;
}

// Each stage with its "percentage" of all students (0 when there are none).
QList<QVariantMap> studentDistributionOf(const QList<StageCount> &stages)
{
    // The total needs its own pass, because each share depends on the sum of all stages. Counts of
    // 30 and 10 add up to 40 and give 75 and 25 percent.
    double total = 0;
    for (const StageCount &stage : stages)
        total += stage.count;
    QList<QVariantMap> rows;
    rows.reserve(stages.size());
    for (const StageCount &stage : stages) {
        // The zero test prevents 0 / 0, which would put NaN into the percentage.
        rows.append(QVariantMap {
            { QStringLiteral("stage"), stage.stage },
            { QStringLiteral("count"), stage.count },
            { QStringLiteral("percentage"), total == 0 ? 0.0 : stage.count / total * 100 },
        });
    }
    return rows;
}

} // namespace

DashboardState::Changes DashboardSummaryReader::read(const DashboardSummary &summary)
{
    DashboardState::Changes changes;
    changes.stats = summary.stats;
    changes.todaySessions = summary.todaySessions;
    changes.overduePayments = summary.overduePayments;
    changes.weeklyAttendance = weeklyAttendanceOf(summary.weeklyAttendance);
    changes.monthlyRevenue = monthlyRevenueOf(summary.monthlyRevenue);
    changes.studentDistribution = studentDistributionOf(summary.studentDistribution);
    changes.recentNotifications = summary.recentNotifications;
    changes.centerPulse = summary.centerPulse;
    changes.financialForecast = summary.financialForecast;
    return changes;
}
