/*
 * Keeps the shown candidates equal to the last load narrowed by the search text, and edits the
 * selection against what is shown. A finished load and a change of text both go through
 * _onSearchChanged, which rebuilds _filteredStudents from _allStudents. The selection holds ids
 * only, so neither path alters it.
 */
#include "features/groups/bloc/smart_enrollment_state.h"

#include <algorithm>

namespace {

bool matches(const SmartStudentOption &student, const QString &text)
{
    return student.fullName.toLower().contains(text.toLower())
        || (student.phone && student.phone->contains(text));
}

} // namespace

StudentFilterType SmartEnrollmentState::filterType() const
{
    return _showAllStudents ? StudentFilterType::all : StudentFilterType::sameCourse;
}

void SmartEnrollmentState::_onSearchChanged(const QString &text)
{
    _searchText = text;
    if (text.isEmpty()) {
        _filteredStudents = _allStudents;
        return;
    }
    _filteredStudents.clear();
    for (const SmartStudentOption &student : std::as_const(_allStudents)) {
        if (matches(student, text))
            _filteredStudents.append(student);
    }
}

void SmartEnrollmentState::takeLoad(QList<SmartStudentOption> students)
{
    _allStudents = std::move(students);
    _onSearchChanged(_searchText);
}

void SmartEnrollmentState::_toggleSelection(const QString &id)
{
    // removeOne tells whether the id was there, so one call both looks up and removes; an absent
    // id goes to the end, which keeps the order of choice.
    if (!_selectedStudentIds.removeOne(id))
        _selectedStudentIds.append(id);
}

void SmartEnrollmentState::_selectAll()
{
    for (const SmartStudentOption &student : std::as_const(_filteredStudents)) {
        if (!student.hasConflict && !isSelected(student.id))
            _selectedStudentIds.append(student.id);
    }
}

bool SmartEnrollmentState::canSelectMore() const
{
    return std::any_of(
        _filteredStudents.begin(), _filteredStudents.end(), [this](const SmartStudentOption &student) {
            return !student.hasConflict && !isSelected(student.id);
        });
}
