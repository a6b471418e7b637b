#pragma once

#include "core/database/groups_table.h"
#include "shared/models/group_models.h"

// Puts the columns a local groups row holds over `group` and leaves every other field (the
// subject's name, the slots, the creation time) as it was.
void overlayGroupRow(Group &group, const GroupData &row);
