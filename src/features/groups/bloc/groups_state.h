#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"

enum class GroupsStatus {
    initial,
    loading,
    success,
    failure,
};

// What the groups tab of the search shows. Immutable; equal over all five fields.
struct GroupsState
{
    // Replacements for copyWith; a field left none keeps its value, so a message once set stays.
    struct Changes
    {
        std::optional<GroupsStatus> status {};
        std::optional<QList<Group>> groups {};
        std::optional<QList<Group>> filteredGroups {};
        std::optional<QString> searchQuery {};
        std::optional<QString> errorMessage {};
    };

    GroupsStatus status = GroupsStatus::initial;
    // Every group of the last successful load.
    QList<Group> groups;
    // The groups that match the search text, in load order.
    QList<Group> filteredGroups;
    QString searchQuery;
    std::optional<QString> errorMessage;

    GroupsState copyWith(const Changes &changes) const;
    bool operator==(const GroupsState &other) const = default;
};
