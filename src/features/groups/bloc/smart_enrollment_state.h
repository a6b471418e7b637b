#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "features/groups/domain/smart_enrollment_models.h"

// What the smart enrolment dialog shows: the candidates of the last load, those the search text
// leaves shown, the selection in the order it was made, and the work that runs. The selection
// outlives the search: a chosen candidate the text hides stays chosen.
struct SmartEnrollmentState
{
    // The search box's text as last reported.
    QString _searchText {};
    QStringList _selectedStudentIds {};
    QList<SmartStudentOption> _allStudents {};
    QList<SmartStudentOption> _filteredStudents {};
    bool _isLoading = true;
    bool _isEnrolling = false;
    bool _showAllStudents = false;
    // An enrolment took every chosen student: the dialog has done its work and closes.
    bool finished = false;

    StudentFilterType filterType() const;

    // Narrows the last load in memory: the name without regard to case, the phone as typed.
    void _onSearchChanged(const QString &text);
    // A completed load, narrowed by the text typed since it started.
    void takeLoad(QList<SmartStudentOption> students);

    bool isSelected(const QString &id) const { return _selectedStudentIds.contains(id); }
    void _toggleSelection(const QString &id);
    // Adds every shown candidate without a conflict; earlier choices stay.
    void _selectAll();
    void _clearSelection() { _selectedStudentIds.clear(); }
    // A shown candidate without a conflict is not chosen yet: "select all" has work to do.
    bool canSelectMore() const;
    bool canEnroll() const { return !_selectedStudentIds.isEmpty() && !_isEnrolling; }
};
