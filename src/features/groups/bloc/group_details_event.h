#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "features/groups/domain/group_slot_draft.h"
#include "shared/models/group_models.h"

// Reads the group, its members and their payment status afresh; the newest load wins.
struct LoadGroupDetails
{
};

// The user asked to add a slot (no position) or edit the slot at `position`: the rooms are read
// and the editor offered.
struct OpenGroupSlotEditor
{
    std::optional<int> position;
};

// The slot editor asked to save its values as a new slot or over the slot at `position`.
struct SaveGroupSlot
{
    std::optional<int> position;
    GroupSlotDraft draft;
};

// The user confirmed the removal of the slot with this id.
struct DeleteGroupSlot
{
    QString slotId;
};

// The user confirmed the withdrawal of the student.
struct WithdrawGroupStudent
{
    QString studentId;
};

// The user asked to move the member to another group: the groups of the same subject are found.
struct FindTransferTargets
{
    StudentGroupEnrollment enrollment;
};

// The user chose the group the student moves to.
struct TransferGroupStudent
{
    QString studentId;
    QString targetGroupId;
};

struct StartSmartAttendance
{
};

// The user confirmed the deletion of the group.
struct DeleteDetailedGroup
{
};

using GroupDetailsEvent = std::variant<LoadGroupDetails, OpenGroupSlotEditor, SaveGroupSlot, DeleteGroupSlot,
    WithdrawGroupStudent, FindTransferTargets, TransferGroupStudent, StartSmartAttendance,
    DeleteDetailedGroup>;

// What a message of the group page tells.
enum class GroupDetailsNotice {
    // The members could not be read: the message offers a reload.
    enrollmentsLoadFailed,
    slotSaved,
    slotSaveFailed,
    withdrawn,
    withdrawFailed,
    transferred,
    transferFailed,
    // The group is the only one of its subject.
    noTransferTarget,
    smartSessionFailed,
    // The group is gone: the page closes.
    deleted,
    deleteFailed,
};
