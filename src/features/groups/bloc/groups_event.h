#pragma once

#include <QString>

#include <variant>

#include "shared/models/group_models.h"

// Reads every group of the centre again (the repository's five-minute cache applies).
struct LoadGroups
{
};

// Narrows the loaded groups to those whose name, teacher or subject holds the text.
struct SearchGroups
{
    QString query;
};

// Taken and ignored: the search tab only loads and searches.
struct FilterGroupsByGrade
{
    QString grade;
};
struct AddGroup
{
    Group group;
};
struct UpdateGroup
{
    Group group;
};
struct DeleteGroup
{
    QString id;
};

using GroupsEvent
    = std::variant<LoadGroups, SearchGroups, FilterGroupsByGrade, AddGroup, UpdateGroup, DeleteGroup>;
