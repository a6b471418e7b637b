/*
 * Turns a named preset and a given moment into a range of whole days, working from the date part
 * of that moment alone.
 */
#include "features/reports/domain/report_period_preset.h"

namespace {

QDateTime dayStart(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime dayEnd(const QDate &day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

} // namespace

namespace ReportPeriodPresets {

std::optional<ReportDateRange> rangeOf(PresetPeriod preset, const QDateTime &now)
{
    const QDate today = now.date();
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case PresetPeriod::today:
        return ReportDateRange { dayStart(today), dayEnd(today) };
    case PresetPeriod::thisWeek:
        // Monday is day 1, so on a Wednesday (day 3) this steps back two days.
        return ReportDateRange { dayStart(today.addDays(1 - today.dayOfWeek())), dayEnd(today) };
    case PresetPeriod::thisMonth:
        return ReportDateRange { dayStart(monthStart), dayEnd(today) };
    case PresetPeriod::lastMonth:
        // The day before this month's 1st closes last month whatever its length: 28 or 29 February
        // when today is in March.
        return ReportDateRange { dayStart(monthStart.addMonths(-1)), dayEnd(monthStart.addDays(-1)) };
    case PresetPeriod::custom:
        break;
    }
    return std::nullopt;
}

} // namespace ReportPeriodPresets
