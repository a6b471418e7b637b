#pragma once

#include <QDateTime>

#include <optional>

// The periods the reports screen offers besides a range of the user's own.
enum class PresetPeriod {
    today,
    thisWeek,
    thisMonth,
    lastMonth,
    custom,
};

// A report's period: both ends local date-times.
struct ReportDateRange
{
    QDateTime start;
    QDateTime end;

    bool operator==(const ReportDateRange &) const = default;
};

namespace ReportPeriodPresets {

// The period of `preset` at `now`, from 00:00:00 of its first day to 23:59:59 of its last: today;
// this week from Monday; this month from the 1st; last month whole. Ends never lie after today.
// `custom` has no period of its own (none).
std::optional<ReportDateRange> rangeOf(PresetPeriod preset, const QDateTime &now);

} // namespace ReportPeriodPresets
