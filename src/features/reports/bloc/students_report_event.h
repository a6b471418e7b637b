#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "shared/models/models.h"

// Reads the report again with the filters as they stand; the error card's retry sends it.
struct LoadStudentsReport
{
};

// The search field's text changed; an empty text searches nothing.
struct StudentsReportSearchChanged
{
    QString text;
};

// A grade was chosen by its full name; none is "every grade".
struct StudentsReportGradeChosen
{
    std::optional<QString> gradeLevel;
};

// A status was chosen; none is "every status".
struct StudentsReportStatusChosen
{
    std::optional<StudentStatus> status;
};

// Writes the listed students as the students-list PDF and hands it to the share service.
struct ExportStudentsReport
{
};

using StudentsReportEvent = std::variant<LoadStudentsReport, StudentsReportSearchChanged,
    StudentsReportGradeChosen, StudentsReportStatusChosen, ExportStudentsReport>;
