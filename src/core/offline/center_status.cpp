/*
 * Reads a centre's row as an approval status and, building on that, as a frozen verdict.
 */
#include "core/offline/center_status.h"

#include <QJsonValue>

QString CenterStatus::approvalStatusOf(const QJsonObject &row)
{
    const QJsonValue status = row.value(QStringLiteral("approval_status"));
    if (status.isString())
        return status.toString();
    return row.value(QStringLiteral("is_active")).toBool(false) ? QStringLiteral("approved")
                                                                : QStringLiteral("rejected");
}

std::optional<bool> CenterStatus::frozenVerdictOf(const QJsonObject &row)
{
    const QJsonValue isActive = row.value(QStringLiteral("is_active"));
    if (!isActive.isBool())
        return std::nullopt;
    // A row with "is_active" false and no "approval_status" reads as "rejected", so only an
    // explicit "approved" gives frozen.
    return !isActive.toBool() && approvalStatusOf(row) == QLatin1String("approved");
}
