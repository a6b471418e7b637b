/*
 * Maps time texts to rows of the timetable grid and a week offset to a Saturday-to-Thursday label,
 * keeping no state but one fixed list.
 */
#include "features/schedule/presentation/schedule_calendar.h"

const QStringList &ScheduleCalendar::hourRows()
{
    static const QStringList rows = [] {
        QStringList hours;
        for (int hour = 8; hour <= 22; ++hour)
            hours.append(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
        return hours;
    }();
    return rows;
}

int ScheduleCalendar::hourOf(const QString &time)
{
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    bool read = false;
    const int hour = (colon < 0 ? time : time.left(colon)).toInt(&read, 10);
    return read ? hour : -1;
}

int ScheduleCalendar::rowOf(const QString &time)
{
    const int hour = hourOf(time);
    // The bounds must match hourRows, whose list this indexes; minutes are dropped, so "09:30"
    // gives row 1.
    return hour >= 8 && hour <= 22 ? hour - 8 : -1;
}

QString ScheduleCalendar::weekRange(const QDateTime &now, int offset)
{
    // A Wednesday (3) goes back (3 + 1) % 7 = 4 days, a Friday (5) goes back 6.
    const QDate today = now.toLocalTime().date();
    // Qt counts Monday as 1 and Sunday as 7; Saturday is 6, so this is 0 on a Saturday.
    const QDate saturday = today.addDays(-((today.dayOfWeek() + 1) % 7));
    const QDate start = saturday.addDays(qint64(offset) * 7);
    const QDate end = start.addDays(5);
    return QStringLiteral("%1/%2 - %3/%4")
        .arg(start.day())
        .arg(start.month())
        .arg(end.day())
        .arg(end.month());
}
