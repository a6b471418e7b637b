#pragma once

#include <QDateTime>
#include <QString>

#include <variant>

// Load the centre's analytics.
struct LoadReportData
{
};

// Build one report of `reportType` ("general", "students", "payments", "attendance", "teachers"
// or "subjects") for the period from `startDate` to `endDate`.
struct GenerateReport
{
    QString reportType;
    QDateTime startDate;
    QDateTime endDate;
};

using ReportsEvent = std::variant<LoadReportData, GenerateReport>;
