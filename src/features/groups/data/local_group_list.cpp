#include "features/groups/data/local_group_list.h"

#include <QHash>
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

// Distinct active students per group, for the groups that have any membership row here.
QHash<QString, qint64> memberCounts(AppDatabase &db)
{
    QHash<QString, QSet<QString>> active;
    for (const GroupEnrollment &row : db.groupEnrollments().select()) {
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

QList<Group> LocalGroupList::read(const QList<Group> &cached, AppDatabase &db, const QString &centerId)
{
    QHash<QString, GroupData> rows;
    QList<GroupData> rowsOnlyHere;
    for (const GroupData &row : db.groups().select(Groups::centerId.equals(centerId)))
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
    std::sort(rowsOnlyHere.begin(), rowsOnlyHere.end(), [](const GroupData &a, const GroupData &b) {
        return a.updatedAt != b.updatedAt ? a.updatedAt > b.updatedAt : a.id < b.id;
    });
    if (!rowsOnlyHere.isEmpty()) {
        QHash<QString, QString> subjectNames;
        for (const SubjectData &subject : db.subjects().select())
            subjectNames.insert(subject.id, subject.name);
        for (const GroupData &row : std::as_const(rowsOnlyHere))
            groups.append(groupOf(row, subjectNames));
    }

    const QHash<QString, qint64> counts = memberCounts(db);
    for (Group &group : groups) {
        if (const auto count = counts.constFind(group.id); count != counts.cend())
            group.currentStudents = *count;
    }
    return groups;
}
