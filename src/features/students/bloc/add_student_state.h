#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "features/students/domain/placement_entry.h"
#include "shared/models/models.h"

// Where the add-student form is, from opening to leaving.
enum class AddStudentStep {
    loading,
    editing,
    saving,
    // Saved; the placement report waits to be read.
    placementReport,
    // Added; the new student's codes wait to be read.
    invitationCodes,
    // Added and read: the form gives way to the students list.
    openStudentsList,
    // Edited: the form closes, reporting that it saved.
    closeSaved,
};

// The codes of a student just added; a code the answer lacked (an add queued offline) is none.
struct NewStudentCodes
{
    Student student;
    std::optional<QString> parentCode;
    std::optional<QString> studentCode;
    // Kept on this machine and queued: the backend has not taken the student yet.
    bool savedOffline = false;

    bool operator==(const NewStudentCodes &other) const = default;
};

// What the add-student form shows. Immutable; equal when all fields are.
struct AddStudentState
{
    AddStudentStep step = AddStudentStep::loading;
    QList<Subject> subjects;
    // The centre's students, against whose names a new name is checked.
    QList<Student> existingStudents;
    // In the order chosen.
    QStringList selectedSubjectIds;
    // The edited student's subjects as loaded, before any choice in the form.
    QStringList loadedSubjectIds;
    // The last save's placement report; empty when nothing was placed.
    PlacementReport placementReport;
    // Set once a student has been added.
    std::optional<NewStudentCodes> codes;

    // A save is under way or its dialogs are still open.
    bool isSaving() const;

    bool operator==(const AddStudentState &other) const = default;
};

// "AddStudentStep.editing"; for test failure messages and logs.
QString toString(AddStudentStep step);
