#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// What the group screens' state holders need of the timetable, handed in by their screens: the
// timetable's logic reads groups, so the groups' logic does not include it.
struct GroupTimetableAccess
{
    // The centre's rooms.
    std::function<QCoro::Task<QList<Room>>()> readRooms {};
    // Drops the timetable's cache: a saved group's slots are part of it.
    std::function<void()> forgetCache {};
    // Why `slot`'s room is taken by one of `others` at its time; none when it is free.
    std::function<std::optional<QString>(const QList<ScheduleSession> &others, const ScheduleSession &slot)>
        roomClashIn {};
    // The centre's timetable slots that overlap that day and time; fails when they cannot be read.
    std::function<QCoro::Task<QList<ScheduleSession>>(qint64 day, QString startTime, QString endTime)>
        overlapping {};
};
