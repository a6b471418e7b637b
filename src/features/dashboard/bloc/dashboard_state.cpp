/*
 * Builds the next dashboard state by copying the current one and overwriting the status and
 * whichever values the caller supplies. The copy is changed and returned while the source stays
 * untouched, so a state already handed out keeps its values. Comparison and the status text serve
 * code that needs to tell states apart or print them.
 */
#include "features/dashboard/bloc/dashboard_state.h"

namespace {

template<typename T> void replace(T &field, std::optional<T> &replacement)
{
    if (replacement)
        field = std::move(*replacement);
}

} // namespace

DashboardState DashboardState::copyWith(DashboardStatus newStatus) const
{
    DashboardState next = *this;
    next.status = newStatus;
    return next;
}

// Changes is taken by value, so its lists can be moved into the copy rather than copied a second
// time.
DashboardState DashboardState::copyWith(DashboardStatus newStatus, Changes changes) const
{
    DashboardState next = *this;
    next.status = newStatus;
    // The field is itself optional here, so replace() cannot deduce one T for both arguments. A
    // none therefore means "keep", and this path cannot clear stats once set; errorMessage below
    // works alike.
    if (changes.stats)
        next.stats = std::move(changes.stats);
    replace(next.todaySessions, changes.todaySessions);
    replace(next.recentNotifications, changes.recentNotifications);
    replace(next.overduePayments, changes.overduePayments);
    replace(next.weeklyAttendance, changes.weeklyAttendance);
    replace(next.monthlyRevenue, changes.monthlyRevenue);
    replace(next.studentDistribution, changes.studentDistribution);
    if (changes.errorMessage)
        next.errorMessage = std::move(changes.errorMessage);
    replace(next.centerPulse, changes.centerPulse);
    replace(next.financialForecast, changes.financialForecast);
    return next;
}

bool DashboardState::operator==(const DashboardState &other) const
{
    return status == other.status && stats == other.stats && todaySessions == other.todaySessions
        && recentNotifications == other.recentNotifications && overduePayments == other.overduePayments
        && weeklyAttendance == other.weeklyAttendance && monthlyRevenue == other.monthlyRevenue
        && studentDistribution == other.studentDistribution && centerPulse == other.centerPulse
        && financialForecast == other.financialForecast;
}

QString toString(DashboardStatus status)
{
    switch (status) {
    case DashboardStatus::initial:
        return QStringLiteral("DashboardStatus.initial");
    case DashboardStatus::loading:
        return QStringLiteral("DashboardStatus.loading");
    case DashboardStatus::success:
        return QStringLiteral("DashboardStatus.success");
    case DashboardStatus::failure:
        return QStringLiteral("DashboardStatus.failure");
    }
    // Reached only by a value outside the four enumerators, which gives a null string.
    return {};
}
