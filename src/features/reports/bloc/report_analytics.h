#pragma once

#include <QDateTime>
#include <QList>
#include <QVariantMap>

#include "shared/models/group_models.h"
#include "shared/models/models.h"
#include "shared/models/revenue_report.h"
#include "shared/models/teacher_model.h"

// The centre's analytics as the reports state holder computes them from what the repositories
// answered. Each walks its rows once.
namespace ReportAnalytics {

inline constexpr int rankedEntries = 5;
inline constexpr int trendMonths = 6;

// The month's figures of the backend's revenue report.
struct MonthRevenue
{
    double expectedRevenue = 0;
    double actualRevenue = 0;
    double collectionRate = 0;
    double overdueAmount = 0;
    // The subjects named by the report's groups, best first, five at most.
    QList<QVariantMap> topCourses;
};

// The month's figures of the revenue report, its groups summed per subject of their course name.
MonthRevenue monthRevenue(const RevenueReport &report, const QList<Subject> &subjects);

// The teachers by the monthly fees of their groups' current students, best first, five at most.
QList<QVariantMap> topTeachers(const QList<Group> &groups, const QList<Teacher> &teachers);

// The collected revenue of the six local calendar months up to the one of `now`, oldest first,
// each payment counted for the month of its paid date.
QList<QVariantMap> monthlyTrend(const QList<Payment> &payments, const QDateTime &now);

} // namespace ReportAnalytics
