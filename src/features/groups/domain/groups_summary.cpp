/*
 * Works out a group's occupancy and the totals over a list of groups.
 */
#include "features/groups/domain/groups_summary.h"

double occupancyOf(const Group &group)
{
    if (group.maxStudents <= 0)
        return 0;
    // Converted before dividing, since whole-number division would turn 27 of 30 into 0.
    return double(group.currentStudents) / double(group.maxStudents) * 100.0;
}

GroupsFigures GroupsFigures::of(const QList<Group> &groups)
{
    GroupsFigures figures;
    figures.total = int(groups.size());
    for (const Group &group : groups) {
        if (group.status == GroupStatus::active)
            ++figures.active;
        else if (group.status == GroupStatus::full)
            ++figures.full;
        // Students count whatever the group's status.
        figures.students += group.currentStudents;
    }
    return figures;
}
