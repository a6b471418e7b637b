#pragma once

#include "features/dashboard/bloc/dashboard_state.h"
#include "features/dashboard/domain/dashboard_summary.h"

// Turns the centre's dashboard summary into the dashboard's state: the figures, lists, pulse and
// forecast as they are, and the chart series in the rows the charts draw.
namespace DashboardSummaryReader {

// Every data field of the state.
DashboardState::Changes read(const DashboardSummary &summary);

} // namespace DashboardSummaryReader
