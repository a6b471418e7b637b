#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "features/dashboard/domain/dashboard_summary.h"

// The backend's dashboard summary, and the cache's text of it, read into the dashboard's value
// types. Every value is read by its kind: a figure (a count, an amount, a rate) that holds
// anything but a number is a broken summary and throws JsonReadError; anything else of an
// unexpected kind (a list that is text, a name that is a number, a row that is no object) counts
// as absent and takes its default.
namespace DashboardSummaryMapper {

// The summary as of `now` (today's sessions are dated today, overdue rows carry this month).
DashboardSummary fromJson(const QJsonObject &summary, const QDateTime &now);
// The "center_pulse" and "financial_forecast" maps of the summary. Absent keys, and values of
// another kind, take the defaults; a real score or day count is cut to its whole part.
CenterPulse centerPulseOf(const QJsonObject &pulse);
FinancialForecast financialForecastOf(const QJsonObject &forecast);

// The cache keeps the backend's own answer as compact JSON text.
QString toCacheText(const QJsonObject &answer);
// None when the text holds JSON that is no object; text that is no JSON throws JsonReadError
// with the parser's message.
std::optional<QJsonObject> fromCacheText(const QString &text);

} // namespace DashboardSummaryMapper
