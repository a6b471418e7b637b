#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// The text forms that the backend, the caches and the local tables read back from us. Each form has
// exactly one writer here, so two parts of the program never disagree on a date or a number.
namespace WireFormats {

// ISO-8601 with milliseconds and the zone: "2025-03-04T18:30:00.000+02:00" for a local time,
// "2025-03-04T16:30:00.000Z" for a UTC value. The backend keeps instants, so the zone is never left out.
QString isoDateTime(const QDateTime &value);

// Reads an ISO-8601 date or date-time as the backend and the caches write them: "2025-03-04",
// "2025-03-04T18:30", seconds with any number of fraction digits (kept to milliseconds), "T" or a
// blank between date and time, a zone "Z", "+02", "+0200" or "+02:00". A date alone is local
// midnight. A text ending in "Z" gives a UTC value; one with an offset gives the same instant as
// local time; one without a zone is local time. Anything else, an impossible date included, gives none.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// "YYYY-MM-DD" of the value's local date: a local 00:30 stays on its own day, never moved to the
// day before through UTC.
QString calendarDate(const QDateTime &value);
QString calendarDate(QDate date);

// "HH:MM" on the 24-hour clock.
QString timeOfDay(QTime time);

// A real number as "150.0", "12.5" or "0.30000000000000004": the shortest text that reads back to
// the same number, always with a fraction (or an exponent from 1e21 and below 1e-6).
QString realText(double value);

// Milliseconds since 1970-01-01T00:00Z as decimal text ("1741105800000").
QString epochMillisText(const QDateTime &value);

} // namespace WireFormats
