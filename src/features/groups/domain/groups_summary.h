#pragma once

#include <QList>

#include "shared/models/group_models.h"

// How full a group is, in percent of its capacity; 0 for a group without a capacity (0 or less).
// Every figure, threshold and bar of the groups screens reads this one value, unrounded.
double occupancyOf(const Group &group);

// The four figures above the groups list: they count the loaded groups by their status alone
// (a group at 95 % that is still marked active is not counted as full).
struct GroupsFigures
{
    int total = 0;
    int active = 0;
    int full = 0;
    qint64 students = 0;

    static GroupsFigures of(const QList<Group> &groups);
    bool operator==(const GroupsFigures &) const = default;
};
