#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's subjects in step with the backend.
namespace SubjectsSync {

// Registers the subjects' queued operations (also queued as "courses"), the push of their
// unsynced rows and their pull.
void registerWith(SyncTableRegistry &tables);

// Sends one local subject and marks its row synced; a row that is gone or already synced sends
// nothing, and a subject the backend lacks is inserted.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the subjects and writes them; false when they did not come whole.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);

} // namespace SubjectsSync
