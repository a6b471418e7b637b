#pragma once

#include <QList>

#include <optional>

#include "features/groups/domain/subject_choice.h"
#include "shared/models/group_models.h"
#include "shared/models/models.h"

// What the add/edit group dialog shows of its flow; the fields themselves are the form's.
struct GroupEditorState
{
    // The subjects and rooms are still being read.
    bool isLoading = true;
    // The subjects and rooms were read (they stay empty after a failed read).
    bool choicesLoaded = false;
    // An edited group's slots are being read afresh; its schedule cannot be changed before.
    bool freshSlotsPending = false;
    bool isSaving = false;
    // The group was saved: the dialog closes.
    bool saved = false;
    // Each subject once, in the order its id first came, with the name it last came with.
    QList<SubjectChoice> subjects {};
    QList<Room> rooms {};
    // An edited group's slots as stored, once read (none when it has none or the read failed).
    std::optional<QList<ScheduleSession>> freshSessions {};
};
