#pragma once

#include <QString>

#include <variant>

#include "shared/models/group_models.h"
#include "shared/models/schedule_models.h"

// Reads the slots, subjects, teachers, rooms and groups again; `forceRefresh` bypasses the slot and
// group caches. Sent by the screen when it opens and by the state holder after each change.
struct LoadSchedule
{
    bool forceRefresh = false;
};

struct AddSession
{
    ScheduleSession session;
};

// Also how the screen cancels and restores a slot (its status changes).
struct UpdateSession
{
    ScheduleSession session;
};

struct DeleteSession
{
    QString id;
};

// A new group with its first slot.
struct CreateGroupAndSession
{
    Group group;
    ScheduleSession session;
};

using ScheduleEvent
    = std::variant<LoadSchedule, AddSession, UpdateSession, DeleteSession, CreateGroupAndSession>;
