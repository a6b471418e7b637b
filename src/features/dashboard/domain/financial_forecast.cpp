#include "features/dashboard/domain/financial_forecast.h"

#include <QJsonObject>

#include <algorithm>

#include "features/dashboard/domain/summary_map_read.h"

FinancialForecast FinancialForecast::fromMap(const QVariantMap &forecast)
{
    using namespace SummaryMapRead;
    const QJsonObject map = QJsonObject::fromVariantMap(forecast);
    FinancialForecast result;
    result.hasData = flag(map, QStringLiteral("has_data")).value_or(false);
    result.message = text(map, QStringLiteral("message")).value_or(QString());
    result.tips = texts(map, QStringLiteral("tips")).value_or(QStringList());
    result.status = text(map, QStringLiteral("status")).value_or(result.status);
    result.currentRevenue = real(map, QStringLiteral("current_revenue")).value_or(0);
    result.projectedRevenue = real(map, QStringLiteral("projected_revenue")).value_or(0);
    result.lastMonthRevenue = real(map, QStringLiteral("last_month_revenue")).value_or(0);
    result.pendingInvoices = real(map, QStringLiteral("pending_invoices")).value_or(0);
    result.growthPercent = real(map, QStringLiteral("growth_percent")).value_or(0);
    result.daysPassed = whole(map, QStringLiteral("days_passed")).value_or(0);
    result.daysTotal = whole(map, QStringLiteral("days_total")).value_or(result.daysTotal);
    return result;
}

double FinancialForecast::monthProgress() const
{
    if (daysTotal < 1)
        return 0;
    return std::clamp(double(daysPassed) / double(daysTotal), 0.0, 1.0);
}
