#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "shared/models/models.h"

// Reads page 1 again; with `refresh` the shown list is emptied first (the spinner shows).
struct LoadStudents
{
    bool refresh = false;
};

// Reads the next page and appends it.
struct LoadMoreStudents
{
};

struct SearchStudents
{
    QString query;
};

// Replaces both filters at once; none means all.
struct FilterStudents
{
    std::optional<StudentStatus> status;
    // A grade name; "الكل" stands for all grades.
    std::optional<QString> stage;
};

// Orders the shown list by "name", "stage" or "created_at"; always ascending.
struct SortStudents
{
    QString key;
    bool ascending = true;
};

struct UpdateStudent
{
    Student student;
};

struct DeleteStudent
{
    QString id;
};

// Reads a student's invitation codes afresh (invitationCodesRead).
struct ShowInvitationCodes
{
    QString studentId;
};

using StudentsEvent = std::variant<LoadStudents, LoadMoreStudents, SearchStudents, FilterStudents,
    SortStudents, UpdateStudent, DeleteStudent, ShowInvitationCodes>;
