#pragma once

#include <QList>
#include <QString>

#include <variant>

#include "features/groups/domain/slot_batch_settings.h"
#include "features/groups/domain/slot_edit.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"

// The slots planned so far are these (the edited group's, as stored).
struct SetPlannedSlots
{
    QList<ScheduleSession> sessions;
};

// The user asked to add a slot on each chosen day of `settings`, for the subject and group named.
struct PlanSlotBatch
{
    SlotBatchSettings settings;
    QList<Room> rooms;
    // An independent teacher has no rooms.
    bool independent = false;
    QString subjectId;
    QString subjectName;
    QString groupName;
};

// The slot editor asked to change the planned slot with this id.
struct EditPlannedSlot
{
    QString slotId;
    SlotEdit edit;
};

struct RemovePlannedSlot
{
    int index = 0;
};

// Undoes a removal: the slot goes back at `index`, or at the end when the list has shrunk since.
struct RestorePlannedSlot
{
    int index = 0;
    ScheduleSession slot;
};

struct ClearPlannedSlots
{
};

using SlotPlanEvent = std::variant<SetPlannedSlots, PlanSlotBatch, EditPlannedSlot, RemovePlannedSlot,
    RestorePlannedSlot, ClearPlannedSlots>;
