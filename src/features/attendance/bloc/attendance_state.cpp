/*
 * Makes the dated starting state, derives changed copies of a state and counts statuses for the
 * screens. Each count goes through countOf, which picks its source, and the rate sets the present
 * count against the number of records.
 */
#include "features/attendance/bloc/attendance_state.h"

#include <algorithm>

#include "platform/clock.h"

AttendanceState AttendanceState::initial()
{
    AttendanceState state;
    state.selectedDate = Clock::instance().now();
    return state;
}

// Works on a full copy, so fields that Changes lacks, such as billing, carry over. An optional
// field can be replaced here but not emptied: an errorMessage once set stays until another
// replaces it.
AttendanceState AttendanceState::copyWith(Changes changes) const
{
    AttendanceState next = *this;
    if (changes.step)
        next.step = *changes.step;
    if (changes.selectedGroupId)
        next.selectedGroupId = std::move(changes.selectedGroupId);
    if (changes.selectedSession)
        next.selectedSession = std::move(changes.selectedSession);
    if (changes.availableSessions)
        next.availableSessions = std::move(*changes.availableSessions);
    if (changes.students)
        next.students = std::move(*changes.students);
    if (changes.attendanceMap)
        next.attendanceMap = std::move(*changes.attendanceMap);
    if (changes.status)
        next.status = *changes.status;
    if (changes.selectedDate)
        next.selectedDate = *changes.selectedDate;
    if (changes.records)
        next.records = std::move(*changes.records);
    if (changes.stats)
        next.stats = std::move(*changes.stats);
    if (changes.errorMessage)
        next.errorMessage = std::move(changes.errorMessage);
    return next;
}

int AttendanceState::countOf(AttendanceStatus wanted) const
{
    if (!records.isEmpty())
        return int(std::count_if(records.cbegin(), records.cend(),
            [&](const AttendanceRecord &record) { return record.status == wanted; }));
    // Students still waiting have no entry in the map, so they are not counted as absent here.
    return int(std::count(attendanceMap.cbegin(), attendanceMap.cend(), wanted));
}

int AttendanceState::presentCount() const
{
    return countOf(AttendanceStatus::present);
}

int AttendanceState::absentCount() const
{
    return countOf(AttendanceStatus::absent);
}

int AttendanceState::lateCount() const
{
    return countOf(AttendanceStatus::late);
}

int AttendanceState::excusedCount() const
{
    return countOf(AttendanceStatus::excused);
}

double AttendanceState::attendanceRate() const
{
    if (records.isEmpty())
        return 0;
    // The cast comes before the division: 3 present of 4 records gives 75, where whole numbers
    // would give 0.
    return double(presentCount()) / records.size() * 100;
}
