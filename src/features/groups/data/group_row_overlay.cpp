/*
 * Copies the columns of a local row onto an existing Group in place, one assignment each; a field
 * not named here keeps its value.
 */
#include "features/groups/data/group_row_overlay.h"

#include "core/sync/synced_rows.h"

void overlayGroupRow(Group &group, const GroupData &row)
{
    group.id = row.id;
    group.centerId = row.centerId;
    group.courseId = row.courseId;
    group.groupName = row.groupName;
    group.groupCode = row.groupCode;
    group.gradeLevel = row.gradeLevel;
    group.description = row.description;
    group.maxStudents = row.maxStudents;
    group.currentStudents = row.currentStudents;
    group.monthlyFee = row.monthlyFee;
    // The only column converted on the way, with active as the fallback.
    group.status = SyncedRows::enumOr(row.status, GroupStatus::active);
    group.isActive = row.isActive;
    group.updatedAt = row.updatedAt;
}
