#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "features/dashboard/domain/center_pulse.h"
#include "features/dashboard/domain/financial_forecast.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// One day of the week's attendance chart.
struct AttendanceChartDay
{
    // None when the backend gave no readable date.
    std::optional<QDate> date;
    qint64 present = 0;
    qint64 absent = 0;

    bool operator==(const AttendanceChartDay &) const = default;
};

// One month of the revenue chart: its name as the backend gives it and the money collected.
struct RevenueChartMonth
{
    QString month;
    double revenue = 0;

    bool operator==(const RevenueChartMonth &) const = default;
};

// The students of one stage.
struct StageCount
{
    QString stage;
    double count = 0;

    bool operator==(const StageCount &) const = default;
};

// The centre's dashboard: the figures, today's timetable, the overdue invoices, the latest
// notifications, the three chart series, and the centre's pulse and revenue forecast.
struct DashboardSummary
{
    // True when the backend (or the cache) gave nothing and no local figure was laid over it.
    bool isEmpty = true;
    // The growths are always 0: the summary carries none.
    DashboardStats stats;
    QList<ScheduleSession> todaySessions;
    QList<Payment> overduePayments;
    QList<AppNotification> recentNotifications;
    QList<AttendanceChartDay> weeklyAttendance;
    QList<RevenueChartMonth> monthlyRevenue;
    QList<StageCount> studentDistribution;
    CenterPulse centerPulse;
    FinancialForecast financialForecast;
};
