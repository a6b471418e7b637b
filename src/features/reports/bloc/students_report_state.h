#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "features/reports/domain/students_report_filters.h"
#include "shared/models/models.h"

// What the students report shows. A load keeps the students of the one before until its own
// answer arrives, and a failed load keeps them beside its error.
struct StudentsReportState
{
    bool isLoading = false;
    QList<Student> students;
    // The text of the last load's failure; cleared when the next load starts.
    std::optional<QString> errorText;
    // A full grade name; none is every grade.
    std::optional<QString> selectedGrade;
    std::optional<StudentStatus> selectedStatus;
    // As typed; empty is no search.
    QString searchText;

    // The filters a load sends.
    StudentsReportFilters filters() const;
    // The listed students whose status is `status`.
    int countWithStatus(StudentStatus status) const;

    bool operator==(const StudentsReportState &) const = default;
};
