#pragma once

#include <variant>

#include "features/groups/domain/group_form.h"

// Reads what the dialog offers (subjects, rooms) and, for an edited group, its slots as stored.
struct LoadGroupEditor
{
};

// The user asked to save what the form holds.
struct SaveGroupForm
{
    GroupForm form;
};

using GroupEditorEvent = std::variant<LoadGroupEditor, SaveGroupForm>;

// What a message of the group dialog tells.
enum class GroupEditorNotice {
    // No slot was planned: nothing is saved.
    noSlot,
    saved,
    failed,
};
