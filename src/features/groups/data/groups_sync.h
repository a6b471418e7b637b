#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"

class AppDatabase;
class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's groups and their memberships in step with
// the backend.
namespace GroupsSync {

// Registers the groups' queued operations, the replay of queued enrolments, withdrawals and
// transfers, the push of unsynced group rows, and the pulls of the groups and of their active
// memberships.
void registerWith(SyncTableRegistry &tables);

// Sends one local group and marks its row synced; a row that is gone or already synced sends
// nothing, and a group the backend lacks is inserted. Its slots are written only when the queued
// copy lists them.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the groups and writes them, all or none, and keeps them as the list read offline; false
// when they did not come whole.
QCoro::Task<bool> pullGroups(SyncService &engine, QString centerId);
// Reads the active memberships and writes them; false when they did not come whole.
QCoro::Task<bool> pullEnrollments(SyncService &engine);
// Writes the memberships read by pullEnrollments() in one transaction. A synced membership still
// active here that the backend no longer lists active, and that was not written since `readFrom`,
// ends too (as withdrawn).
void writeEnrollments(
    AppDatabase &db, const QList<StudentGroupEnrollment> &enrollments, const QDateTime &readFrom);

} // namespace GroupsSync
