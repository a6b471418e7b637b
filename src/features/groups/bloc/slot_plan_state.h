#pragma once

#include <QList>

#include "shared/models/schedule_models.h"

// The weekly slots the group dialog plans, and what of their checks runs.
struct SlotPlanState
{
    // In day and start order once a batch or an edit was added.
    QList<ScheduleSession> planned {};
    bool isAddingBatch = false;
    // An edited slot's room is being looked up on the centre's timetable.
    bool isCheckingEdit = false;

    bool operator==(const SlotPlanState &) const = default;
};
