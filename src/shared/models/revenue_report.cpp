/*
 * Builds a revenue report from a JSON object: first the overall figures, then one entry for each
 * element of its group list, in the same order. Absent figures become 0.
 */
#include "shared/models/revenue_report.h"

#include <QJsonArray>

#include "core/utils/json_read.h"

namespace {

double figure(const QJsonObject &json, const QString &key)
{
    return JsonRead::strictReal(JsonRead::field(json, key)).value_or(0);
}

} // namespace

RevenueReport RevenueReport::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    RevenueReport report;
    report.expectedRevenue = figure(json, QStringLiteral("expected_revenue"));
    report.actualRevenue = figure(json, QStringLiteral("actual_revenue"));
    report.collectionRate = figure(json, QStringLiteral("collection_rate"));
    report.overdueAmount = figure(json, QStringLiteral("overdue_amount"));
    // Without a group list the loop runs over an empty array, and the report simply has no groups.
    const QJsonArray groups = strictArray(field(json, QStringLiteral("groups"))).value_or(QJsonArray {});
    report.groups.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // The row is labelled with its position, such as "groups[2]" for the third one, because an
        // array element has no key of its own.
        const Field rowField { QStringLiteral("groups[%1]").arg(i), groups.at(i) };
        const QJsonObject row = strictObject(rowField).value_or(QJsonObject {});
        RevenueReportGroup group;
        group.courseName = strictText(field(row, QStringLiteral("course_name")));
        group.expectedRevenue = figure(row, QStringLiteral("expected_revenue"));
        group.studentCount = strictWhole(field(row, QStringLiteral("student_count"))).value_or(0);
        report.groups.append(group);
    }
    return report;
}
