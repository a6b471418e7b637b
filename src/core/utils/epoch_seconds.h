#pragma once

#include <QDateTime>

// Whole seconds since 1970-01-01T00:00Z of a date, exactly as QDateTime::toSecsSinceEpoch() gives
// them (the fraction cut towards zero), but fast for local times. For a local time Qt asks the C
// library, which looks the zone up again on every call (reads the zone file's status when TZ is
// unset): writing ten thousand rows paid that per date. Here the zone's offset is worked out once
// per local week and remembered while the zone stays the same (a changed TZ counts at once, a
// changed system zone file within a second); weeks near an offset change, and years outside
// 1971-2037, where Qt has rules of its own, still go through Qt.
qint64 epochSecondsOf(const QDateTime &value);

// QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime), made once per instant while the zone stays
// the same: Qt asks the C library for each one, which looks the zone up again, and the rows a read
// gives mostly share their dates (a session's day, the time of one save).
QDateTime localDateTimeOf(qint64 seconds);
