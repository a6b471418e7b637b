#pragma once

#include <QList>
#include <QString>

#include "features/groups/data/groups_remote_source.h"
#include "features/groups/domain/subject_choice.h"
#include "shared/models/group_models.h"

// What the groups management screen shows: the groups of the newest load, the filters that load
// used, the search text that narrows them and the subjects the chips offer.
struct GroupsManagementState
{
    // Every group of the last successful load; a failed load keeps them.
    QList<Group> groups;
    bool loading = false;
    GroupFilters filters;
    QString searchText;
    // Empty until the subjects were read once.
    QList<SubjectChoice> subjects;

    // The loaded groups the search text leaves shown, in load order.
    QList<Group> shownGroups() const;
};

// What a message of the groups management screen tells.
enum class GroupsManagementNotice {
    deleted,
    deleteFailed,
};
