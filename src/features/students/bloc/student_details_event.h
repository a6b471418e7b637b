#pragma once

#include <QStringList>

#include <variant>

// Reads the student, their subjects, attendance and payments again; sent when the page opens, on a
// retry or a refresh, and after a change made elsewhere (the edit form, the subjects).
struct LoadStudentDetails
{
};

// Makes the student's profile document and hands it to the system to save and open.
struct ExportStudentProfile
{
};

// Reads the centre's subjects so that the user can choose the student's (subjectChoiceReady).
struct ManageStudentSubjects
{
};

// The subjects the user chose: the student is enrolled in them, placed into groups of the new
// ones, and the page loads again. A choice equal to the enrolled subjects changes nothing.
struct SaveStudentSubjects
{
    QStringList subjectIds;
};

using StudentDetailsEvent
    = std::variant<LoadStudentDetails, ExportStudentProfile, ManageStudentSubjects, SaveStudentSubjects>;
