#pragma once

#include <QString>

// What the slot editor hands back: day, times in minutes (an end at midnight is 1440) and room.
struct SlotEdit
{
    int day = 0;
    int startMinutes = 16 * 60;
    int endMinutes = 17 * 60 + 30;
    QString roomId;
    QString roomName;
};
