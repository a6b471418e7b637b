/*
 * Builds the text keys by which copies of a mark are matched and decides which of two copies is
 * later.
 */
#include "features/attendance/domain/attendance_mark.h"

QString AttendanceMark::keyOf(const AttendanceRecord &record)
{
    return keyOf(record.studentId, record.sessionId, record.date.date());
}

QString AttendanceMark::keyOf(const QString &studentId, const std::optional<QString> &sessionId, QDate day)
{
    // A mark without a session is the student's mark of the day: "student||day".
    return studentId + QLatin1Char('|') + sessionId.value_or(QString()) + QLatin1Char('|')
        + day.toString(Qt::ISODate);
}

bool AttendanceMark::isLater(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !a->isValid())
        return false;
    if (!b || !b->isValid())
        return true;
    // 10:00:05.900 is not later than 10:00:05.200: both fall in the same second, so neither copy
    // wins.
    return a->toSecsSinceEpoch() > b->toSecsSinceEpoch();
}
