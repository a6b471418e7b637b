#pragma once

#include <QString>

#include <optional>

#include "shared/models/models.h"

// What the students report is narrowed to; none (or an empty search) leaves that filter off.
struct StudentsReportFilters
{
    // One of the twelve full grade names, compared exactly.
    std::optional<QString> gradeLevel {};
    // Matched, ignoring case, inside the name or the phone.
    std::optional<QString> searchText {};
    std::optional<StudentStatus> status {};

    bool operator==(const StudentsReportFilters &) const = default;
};
