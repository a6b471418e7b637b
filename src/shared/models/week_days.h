#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Days of the week for the whole system: a whole number from 0 (Saturday) to 6 (Friday), the week
// beginning on Saturday. A number outside 0 to 6 is kept as it is; only showing it ("Unknown") and
// sending it to the backend ("saturday") treat it.
namespace WeekDays {

// "السبت" ... "الجمعة", Saturday first.
const QStringList &arabicNames();
// The backend's day texts, "saturday" ... "friday".
const QStringList &backendNames();

// The Arabic name of the day, or "Unknown" outside 0 to 6.
QString arabicName(qint64 day);
// The backend's text of the day; a number outside 0 to 6 gives "saturday".
QString toBackend(qint64 day);
// A day as the backend or a cache gives it: a whole number is used unchanged; a text is a day word
// ("Monday", any case) or a digit "0" to "6"; anything else, absent included, gives 0.
qint64 read(const QJsonValue &value);

// The day number of a calendar date: a Saturday gives 0, a Friday 6.
int fromDate(QDate date);
// The Saturday that starts the week holding the date.
QDate weekStart(QDate date);

} // namespace WeekDays
