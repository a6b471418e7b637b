#pragma once

#include <QString>

#include <variant>

#include "features/students/domain/student_form.h"

// Reads the subjects, the roster (for taken names) and, for an edit, the student's subjects; sent
// once by the form when it opens.
struct LoadStudentForm
{
};

// Chooses a subject, or takes it back; one chosen again goes last.
struct ToggleStudentSubject
{
    QString subjectId;
};

// Checks the form and, when it passes, saves the student and places them in the chosen subjects.
struct SaveStudentForm
{
    StudentForm form;
};

// The placement report was read and closed.
struct PlacementReportClosed
{
};

// The new student's codes were read and closed.
struct InvitationCodesClosed
{
};

using AddStudentEvent = std::variant<LoadStudentForm, ToggleStudentSubject, SaveStudentForm,
    PlacementReportClosed, InvitationCodesClosed>;
