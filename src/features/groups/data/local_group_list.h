#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "core/database/groups_table.h"
#include "shared/models/group_models.h"

class AppDatabase;

// The groups this machine keeps, as a read without the backend shows them. The cached list (the
// backend's list as the last sync or online read left it, with the groups changed here since)
// comes first, each group with its local row laid over it; then the groups changed here that the
// list lost, newest first. A group whose memberships this machine keeps counts its active members
// from them, so an enrolment or a withdrawal made here shows at once.
namespace LocalGroupList {

// What the local tables hold for the centre's groups, read at one moment.
struct Tables
{
    QList<GroupData> rows;
    // The subjects' names by id, read only when a row is unsynced (a group the list may lack).
    QHash<QString, QString> subjectNames;
    // Distinct active students per group, for the groups that have any membership row here.
    QHash<QString, qint64> memberCounts;
};

// Throws when the local tables cannot be read.
Tables readTables(AppDatabase &db, const QString &centerId);
// The cached list with the tables laid over it; touches nothing else, so any thread may do it.
QList<Group> layOver(const QList<Group> &cached, const Tables &tables);

} // namespace LocalGroupList
