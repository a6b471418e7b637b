#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's attendance marks in step with the backend.
namespace AttendanceSync {

// Registers the marks' queued operations, the push of their unsynced rows and their pull.
void registerWith(SyncTableRegistry &tables);

// Sends one local mark (updated where the backend has it, inserted where not) and marks its row
// synced; a row that is gone or already synced sends nothing.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the newest marks and writes them; false when they did not come whole.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);

} // namespace AttendanceSync
