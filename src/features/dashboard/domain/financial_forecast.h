#pragma once

#include <QString>
#include <QStringList>

// The month-end projection of the centre's revenue, as the dashboard summary gives it.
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

    // Days passed over days total, kept between 0 and 1; 0 when days total is below 1.
    double monthProgress() const;

    bool operator==(const FinancialForecast &) const = default;
};
