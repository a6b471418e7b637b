#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "features/dashboard/domain/center_pulse.h"
#include "features/dashboard/domain/financial_forecast.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

enum class DashboardStatus {
    initial,
    loading,
    success,
    failure,
};

// What the dashboard shows. Immutable; two states are equal when every field but the error
// message is equal.
struct DashboardState
{
    DashboardStatus status = DashboardStatus::initial;
    // None until the first success.
    std::optional<DashboardStats> stats;
    QList<ScheduleSession> todaySessions;
    QList<AppNotification> recentNotifications;
    QList<Payment> overduePayments;
    // {"day": the weekday's Arabic name, "present", "absent"} per day, as the weekly chart takes them.
    QList<QVariantMap> weeklyAttendance;
    // {"month", "revenue"} per month, as the revenue chart takes them.
    QList<QVariantMap> monthlyRevenue;
    // {"stage", "count", "percentage" of all students} per stage, as the distribution chart takes them.
    QList<QVariantMap> studentDistribution;
    // Once set, kept by later states until another is given; shown only with status failure.
    std::optional<QString> errorMessage;
    CenterPulse centerPulse;
    FinancialForecast financialForecast;

    // Replacements for copyWith; a field left none keeps its value.
    struct Changes
    {
        std::optional<DashboardStats> stats {};
        std::optional<QList<ScheduleSession>> todaySessions {};
        std::optional<QList<AppNotification>> recentNotifications {};
        std::optional<QList<Payment>> overduePayments {};
        std::optional<QList<QVariantMap>> weeklyAttendance {};
        std::optional<QList<QVariantMap>> monthlyRevenue {};
        std::optional<QList<QVariantMap>> studentDistribution {};
        std::optional<QString> errorMessage {};
        std::optional<CenterPulse> centerPulse {};
        std::optional<FinancialForecast> financialForecast {};
    };

    DashboardState copyWith(DashboardStatus newStatus) const;
    DashboardState copyWith(DashboardStatus newStatus, Changes changes) const;

    bool operator==(const DashboardState &other) const;
};

// "DashboardStatus.success"; for test failure messages and logs.
QString toString(DashboardStatus status);
