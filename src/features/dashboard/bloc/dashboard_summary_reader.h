#pragma once

#include <QDateTime>
#include <QJsonObject>

#include "features/dashboard/bloc/dashboard_state.h"

// Turns the backend's dashboard summary into the dashboard's figures, lists and maps. Every value
// is read by its kind: a figure (a count, an amount, a rate) that holds anything but a number is a
// broken summary and throws JsonReadError; anything else of an unexpected kind (a list that is
// text, a name that is a number, a row that is no object) counts as absent.
namespace DashboardSummaryReader {

// Every data field of the state, as of `now` (today's sessions and the overdue rows' month).
DashboardState::Changes read(const QJsonObject &summary, const QDateTime &now);

} // namespace DashboardSummaryReader
