/*
 * Turns the screen's choices into a load's filters and counts the listed students by status.
 */
#include "features/reports/bloc/students_report_state.h"

#include <algorithm>

StudentsReportFilters StudentsReportState::filters() const
{
    // Empty text becomes none here, so a cleared search field sends no search.
    return { selectedGrade, searchText.isEmpty() ? std::nullopt : std::optional(searchText), selectedStatus };
}

int StudentsReportState::countWithStatus(StudentStatus status) const
{
    return int(std::count_if(students.cbegin(), students.cend(),
        [status](const Student &student) { return student.status == status; }));
}
