#pragma once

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

using StudentDetailsEvent = std::variant<LoadStudentDetails, ExportStudentProfile>;
