#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The timetable's calendar: the hour rows of its grid and the week named in its header.
class ScheduleCalendar final
{
public:
    ScheduleCalendar() = delete;

    // "08:00" to "22:00", one row per whole hour.
    static const QStringList &hourRows();
    // The whole number before the first ":" (the whole text without one); -1 when it is not one.
    static int hourOf(const QString &time);
    // The row a slot starting at `time` stands in, or -1 when the grid has none for it.
    static int rowOf(const QString &time);

    // "12/12 - 17/12": Saturday to Thursday of the week `offset` weeks from the one holding
    // `now` (in local time). Worked out on calendar dates, so a daylight-saving change cannot move it a day.
    static QString weekRange(const QDateTime &now, int offset);
};
