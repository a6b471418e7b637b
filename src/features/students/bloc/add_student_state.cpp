/*
 * Names the steps of the add-student form for logs and tests, and groups three of them as one save
 * still in progress: the write itself, then the two dialogs that may follow it.
 */
#include "features/students/bloc/add_student_state.h"

bool AddStudentState::isSaving() const
{
    return step == AddStudentStep::saving || step == AddStudentStep::placementReport
        || step == AddStudentStep::invitationCodes;
}

QString toString(AddStudentStep step)
{
    switch (step) {
    case AddStudentStep::loading:
        return QStringLiteral("AddStudentStep.loading");
    case AddStudentStep::editing:
        return QStringLiteral("AddStudentStep.editing");
    case AddStudentStep::saving:
        return QStringLiteral("AddStudentStep.saving");
    case AddStudentStep::placementReport:
        return QStringLiteral("AddStudentStep.placementReport");
    case AddStudentStep::invitationCodes:
        return QStringLiteral("AddStudentStep.invitationCodes");
    case AddStudentStep::openStudentsList:
        return QStringLiteral("AddStudentStep.openStudentsList");
    case AddStudentStep::closeSaved:
        return QStringLiteral("AddStudentStep.closeSaved");
    }
    // The switch has no default, so a compiler can warn about an unhandled step; a value outside
    // the enum gives a null string.
    return {};
}
