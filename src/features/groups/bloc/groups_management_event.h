#pragma once

#include <QString>

#include <variant>

#include "features/groups/data/groups_remote_source.h"
#include "shared/models/group_models.h"

// Reads the groups with the chosen filters; `forceRefresh` passes the repository's cache by.
struct LoadManagedGroups
{
    bool forceRefresh = false;
};

// Reads the subjects the chips offer.
struct LoadGroupSubjects
{
};

// The chips chose these filters: they are kept and the groups read again.
struct ChooseGroupFilters
{
    GroupFilters filters;
};

// The search text changed: it narrows the loaded groups, nothing is read.
struct SearchManagedGroups
{
    QString text;
};

// The group dialog saved a group: the list is read afresh, and a new group changes the centre's
// counts too.
struct ManagedGroupSaved
{
    bool created = false;
};

// The user confirmed the deletion of this group.
struct DeleteManagedGroup
{
    Group group;
};

using GroupsManagementEvent = std::variant<LoadManagedGroups, LoadGroupSubjects, ChooseGroupFilters,
    SearchManagedGroups, ManagedGroupSaved, DeleteManagedGroup>;
