/*
 * Keeps the loaded students, the search text and the chosen ids, and derives the shown list from
 * the first two. Loading and typing go through the same filter, and neither touches the chosen
 * ids, so a student hidden by a search stays chosen.
 */
#include "features/groups/presentation/smart_enrollment_dialog_state.h"

#include <algorithm>

namespace {

bool matches(const SmartStudentOption &student, const QString &text)
{
    return student.fullName.toLower().contains(text.toLower()) || (student.phone && student.phone->contains(text));
}

} // namespace

StudentFilterType _SmartEnrollmentDialogState::filterType() const
{
    return _showAllStudents ? StudentFilterType::all : StudentFilterType::sameCourse;
}

void _SmartEnrollmentDialogState::_onSearchChanged(const QString &text)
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

void _SmartEnrollmentDialogState::takeLoad(QList<SmartStudentOption> students)
{
    _allStudents = std::move(students);
    // Filtering again with the kept text makes a reload respect what is already typed.
    _onSearchChanged(_searchText);
}

void _SmartEnrollmentDialogState::_toggleSelection(const QString &id)
{
    // removeOne returns false for an id that is not chosen yet; such an id goes last, which keeps
    // the order of choosing.
    if (!_selectedStudentIds.removeOne(id))
        _selectedStudentIds.append(id);
}

void _SmartEnrollmentDialogState::_selectAll()
{
    for (const SmartStudentOption &student : std::as_const(_filteredStudents)) {
        if (!student.hasConflict && !isSelected(student.id))
            _selectedStudentIds.append(student.id);
    }
}

bool _SmartEnrollmentDialogState::canSelectMore() const
{
    return std::any_of(_filteredStudents.begin(), _filteredStudents.end(), [this](const SmartStudentOption &student) {
        return !student.hasConflict && !isSelected(student.id);
    });
}
