#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/reports/bloc/report_data.h"

enum class ReportsStatus { initial, loading, generating, success, failure };

// What the reports and financial insights screens show: the centre's analytics (filled by a load)
// and the last generated report (filled by a generation). A failure keeps both.
struct ReportsState
{
    ReportsStatus status = ReportsStatus::initial;
    std::optional<ReportData> currentReport;
    int totalStudents = 0;
    int totalTeachers = 0;
    int totalSubjects = 0;
    // The current month's collected revenue, as `actualRevenue`.
    double totalRevenue = 0;
    // Of all attendance records, percent.
    double attendanceRate = 0;
    std::optional<QString> errorMessage;
    double expectedRevenue = 0;
    double actualRevenue = 0;
    double collectionRate = 0;
    double overdueAmount = 0;
    // {"id", "name", "revenue", "studentsCount"}, best first, five at most.
    QList<QVariantMap> topTeachersByRevenue;
    // {"id", "name", "revenue", "studentsCount", "color"}, best first, five at most.
    QList<QVariantMap> topCoursesByRevenue;
    // {"month" ("3/2025"), "monthName", "revenue"}: six months, oldest first.
    QList<QVariantMap> monthlyRevenueTrend;

    // Replacements for copyWith; a field left none keeps its value (none never clears one).
    struct Changes
    {
        std::optional<ReportData> currentReport {};
        std::optional<int> totalStudents {};
        std::optional<int> totalTeachers {};
        std::optional<int> totalSubjects {};
        std::optional<double> totalRevenue {};
        std::optional<double> attendanceRate {};
        std::optional<QString> errorMessage {};
        std::optional<double> expectedRevenue {};
        std::optional<double> actualRevenue {};
        std::optional<double> collectionRate {};
        std::optional<double> overdueAmount {};
        std::optional<QList<QVariantMap>> topTeachersByRevenue {};
        std::optional<QList<QVariantMap>> topCoursesByRevenue {};
        std::optional<QList<QVariantMap>> monthlyRevenueTrend {};
    };

    ReportsState copyWith(ReportsStatus nextStatus, const Changes &changes) const;
    ReportsState copyWith(ReportsStatus nextStatus) const;

    // Equal on every field but the error's text.
    bool operator==(const ReportsState &other) const;
};
