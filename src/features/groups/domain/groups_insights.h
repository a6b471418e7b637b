#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"

// What an insight is about; the screen gives each kind its colour, icon and action.
enum class GroupInsightKind {
    fullGroups,
    bestGroup,
    groupsNeedingStudents,
    commonGrade,
    activeTeacher,
    averageTip,
    averageGreat,
};

struct GroupInsight
{
    GroupInsightKind kind = GroupInsightKind::fullGroups;
    QString title;
    QString message;
    // The label of the insight's button; none for an insight without one.
    std::optional<QString> action;
    // The group the best-group insight names.
    std::optional<Group> group;
};

// The smart insights over a centre's loaded groups: full groups, the best group, groups that need
// students, the most common grade, the busiest teacher and the average occupancy, in that order,
// each at most once, the first four kept. Thresholds compare the unrounded occupancy; the texts
// show it cut to a whole number.
namespace GroupsInsights {

inline constexpr int maxShown = 4;
inline constexpr double fullAt = 90;
inline constexpr double bestFrom = 70;
inline constexpr double needsStudentsBelow = 30;

QList<GroupInsight> analyze(const QList<Group> &groups);

} // namespace GroupsInsights
