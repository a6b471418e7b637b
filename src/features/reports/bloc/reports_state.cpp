/*
 * Derives each new reports state from an existing one and decides when two states count as equal.
 * Copying starts from the full current state and overwrites only what a change carries, so a load
 * and a generation can each update their own part.
 */
#include "features/reports/bloc/reports_state.h"

#include <tuple>

namespace {

// A value that is present wins even when it is zero or an empty list; only an absent one leaves
// the field alone.
template<typename T> void replace(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// The tuple holds references, so it must not outlive `s`. A new state field has to be added here,
// or changes to it go unnoticed by the comparison.
auto comparedFields(const ReportsState &s)
{
    return std::tie(s.status, s.currentReport, s.totalStudents, s.totalTeachers, s.totalSubjects,
        s.totalRevenue, s.attendanceRate, s.expectedRevenue, s.actualRevenue, s.collectionRate,
        s.overdueAmount, s.topTeachersByRevenue, s.topCoursesByRevenue, s.monthlyRevenueTrend);
}

} // namespace

ReportsState ReportsState::copyWith(ReportsStatus nextStatus, const Changes &changes) const
{
    ReportsState next = *this;
    next.status = nextStatus;
    if (changes.currentReport)
        next.currentReport = changes.currentReport;
    replace(next.totalStudents, changes.totalStudents);
    replace(next.totalTeachers, changes.totalTeachers);
    replace(next.totalSubjects, changes.totalSubjects);
    replace(next.totalRevenue, changes.totalRevenue);
    replace(next.attendanceRate, changes.attendanceRate);
    // An old message survives a later success, so status tells whether it applies.
    if (changes.errorMessage)
        next.errorMessage = changes.errorMessage;
    replace(next.expectedRevenue, changes.expectedRevenue);
    replace(next.actualRevenue, changes.actualRevenue);
    replace(next.collectionRate, changes.collectionRate);
    replace(next.overdueAmount, changes.overdueAmount);
    replace(next.topTeachersByRevenue, changes.topTeachersByRevenue);
    replace(next.topCoursesByRevenue, changes.topCoursesByRevenue);
    replace(next.monthlyRevenueTrend, changes.monthlyRevenueTrend);
    return next;
}

ReportsState ReportsState::copyWith(ReportsStatus nextStatus) const
{
    ReportsState next = *this;
    next.status = nextStatus;
    return next;
}

bool ReportsState::operator==(const ReportsState &other) const
{
    return comparedFields(*this) == comparedFields(other);
}
