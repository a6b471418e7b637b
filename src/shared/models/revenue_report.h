#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One group's line of the month's revenue report.
struct RevenueReportGroup
{
    // None when the backend gave no course name.
    std::optional<QString> courseName;
    double expectedRevenue = 0;
    qint64 studentCount = 0;

    bool operator==(const RevenueReportGroup &) const = default;
};

// The centre's revenue of one month as the backend reports it: what its invoices ask, what was
// collected, the share collected (percent) and what is overdue, with the groups behind the
// expected revenue. All zero when there is no report (offline, no centre, a failed read).
struct RevenueReport
{
    double expectedRevenue = 0;
    double actualRevenue = 0;
    double collectionRate = 0;
    double overdueAmount = 0;
    QList<RevenueReportGroup> groups;

    // The backend's report; an absent figure counts 0. A value of another kind (a figure not a
    // number, "groups" not a list, a row not a map, a "course_name" not text, a "student_count"
    // not whole) throws JsonReadError naming it.
    static RevenueReport fromJson(const QJsonObject &json);

    bool operator==(const RevenueReport &) const = default;
};
