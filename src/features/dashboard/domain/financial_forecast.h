#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The month-end projection of the centre's revenue, as the dashboard summary's
// "financial_forecast" map gives it.
struct FinancialForecast
{
    // True: the projection; false: the tips.
    bool hasData = false;
    QString message;
    QStringList tips;
    QString status = QStringLiteral("no_data");
    double currentRevenue = 0;
    double projectedRevenue = 0;
    double lastMonthRevenue = 0;
    double pendingInvoices = 0;
    double growthPercent = 0;
    qint64 daysPassed = 0;
    qint64 daysTotal = 30;

    // Absent keys, and values of another kind, take the defaults above; a real day count is cut
    // to its whole part.
    static FinancialForecast fromMap(const QVariantMap &forecast);

    // Days passed over days total, kept between 0 and 1; 0 when days total is below 1.
    double monthProgress() const;

    bool operator==(const FinancialForecast &) const = default;
};
