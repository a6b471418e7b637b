#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's timetable slots in step with the backend.
namespace ScheduleSync {

// Registers the slots' queued operations (also queued as "schedules"), the push of their unsynced
// rows and their pull.
void registerWith(SyncTableRegistry &tables);

// Sends one local slot and marks its row synced; a row that is gone or already synced sends
// nothing, and a slot the backend lacks is inserted. Without a queued copy the backend keeps the
// slot's teacher and grade, which the row does not hold.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the slots (with their groups) and writes them; false when they did not come whole.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);

} // namespace ScheduleSync
