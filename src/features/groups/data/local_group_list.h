#pragma once

#include <QList>
#include <QString>

#include "shared/models/group_models.h"

class AppDatabase;

// The groups this machine keeps, as a read without the backend shows them. The cached list (the
// backend's list as the last sync or online read left it, with the groups changed here since)
// comes first, each group with its local row laid over it; then the groups changed here that the
// list lost, newest first. A group whose memberships this machine keeps counts its active members
// from them, so an enrolment or a withdrawal made here shows at once.
namespace LocalGroupList {

// Throws when the local tables cannot be read.
QList<Group> read(const QList<Group> &cached, AppDatabase &db, const QString &centerId);

} // namespace LocalGroupList
