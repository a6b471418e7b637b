#pragma once

#include <QString>

#include <optional>

// What the backend reports of one student's worth to the centre: paid against invoiced, the
// active courses, how reliably the student pays, and its verdict. A figure the backend left out,
// or sent as something other than a number, is none.
struct StudentProfitability
{
    std::optional<QString> studentId;
    std::optional<QString> studentName;
    std::optional<double> totalPaid;
    std::optional<double> totalInvoiced;
    std::optional<qint64> activeCoursesCount;
    // A percentage; may exceed 100.
    std::optional<double> paymentReliability;
    // "star", "good", "monitor" or "drain" as a rule.
    std::optional<QString> status;

    bool operator==(const StudentProfitability &) const = default;
};
