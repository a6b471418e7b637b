/*
 * Combines the cached group list with the database rows, so that groups changed or created on this
 * machine show their current values. readTables loads what is needed from the database, and
 * layOver then works on those values alone. Cached groups keep their order, and unsynced groups
 * missing from the cache follow them.
 */
#include "features/groups/data/local_group_list.h"

#include <QSet>

#include <algorithm>

#include "core/database/app_database.h"
#include "features/groups/data/group_row_overlay.h"

namespace {

Group groupOf(const GroupData &row, const QHash<QString, QString> &subjectNames)
{
    Group group;
    overlayGroupRow(group, row);
    group.locationName = row.locationName;
    group.groupType = row.groupType;
    group.paymentMethod = row.paymentMethod;
    if (subjectNames.contains(row.courseId))
        group.courseName = subjectNames.value(row.courseId);
    group.createdAt = row.updatedAt;
    return group;
}

QHash<QString, qint64> memberCounts(AppDatabase &db)
{
    QHash<QString, QSet<QString>> active;
    for (const GroupEnrollment &row : db.groupEnrollments().select()) {
        // The entry is created before the status is checked, so a group whose memberships have all
        // ended counts 0 and does not go missing. The set counts a student with two active rows
        // once.
        QSet<QString> &members = active[row.groupId];
        if (row.status == u"active")
            members.insert(row.studentId);
    }
    QHash<QString, qint64> counts;
    for (auto it = active.cbegin(); it != active.cend(); ++it)
        counts.insert(it.key(), it.value().size());
    return counts;
}

} // namespace

LocalGroupList::Tables LocalGroupList::readTables(AppDatabase &db, const QString &centerId)
{
    Tables tables;
    tables.rows = db.groups().select(Groups::centerId.equals(centerId));
    // Only an unsynced row can be a group the list lacks (a synced one the list lacks is a group
    // the backend no longer lists), and only such a group needs its subject's name.
    const bool anyUnsynced = std::any_of(
        tables.rows.cbegin(), tables.rows.cend(), [](const GroupData &row) { return !row.isSynced; });
    if (anyUnsynced) {
        for (const SubjectData &subject : db.subjects().select())
            tables.subjectNames.insert(subject.id, subject.name);
    }
    tables.memberCounts = memberCounts(db);
    return tables;
}

QList<Group> LocalGroupList::layOver(const QList<Group> &cached, const Tables &tables)
{
    QHash<QString, GroupData> rows;
    QList<GroupData> rowsOnlyHere;
    for (const GroupData &row : tables.rows)
        rows.insert(row.id, row);

    QList<Group> groups;
    QSet<QString> listed;
    for (Group group : cached) {
        if (const auto row = rows.constFind(group.id); row != rows.cend())
            overlayGroupRow(group, *row);
        listed.insert(group.id);
        groups.append(std::move(group));
    }
    // A synced row the list lacks is a group the backend no longer lists (rows are never deleted).
    for (const GroupData &row : std::as_const(rows)) {
        if (!listed.contains(row.id) && !row.isSynced)
            rowsOnlyHere.append(row);
    }
    // Newest first, with the id breaking ties. QHash iterates in no fixed order, so without the
    // sort these groups could change places between reads.
    std::sort(rowsOnlyHere.begin(), rowsOnlyHere.end(), [](const GroupData &a, const GroupData &b) {
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id < b.id;
    });
    for (const GroupData &row : std::as_const(rowsOnlyHere))
        groups.append(groupOf(row, tables.subjectNames));

    // A group with no membership rows at all has no entry in memberCounts and keeps the number it
    // already carries.
    for (Group &group : groups) {
        if (const auto count = tables.memberCounts.constFind(group.id); count != tables.memberCounts.cend())
            group.currentStudents = *count;
    }
    return groups;
}
