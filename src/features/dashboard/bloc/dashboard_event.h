#pragma once

#include <variant>

// Reads the summary, from the two-minute cache when it is fresh; sent when the dashboard opens and
// by its retry.
struct LoadDashboard
{
};

// Reads the summary from the backend whatever the cache holds; sent by pull-to-refresh.
struct RefreshDashboard
{
};

using DashboardEvent = std::variant<LoadDashboard, RefreshDashboard>;
