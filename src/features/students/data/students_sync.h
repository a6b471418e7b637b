#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/models.h"

class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's students in step with the backend.
namespace StudentsSync {

// Registers the students' queued operations, the push of their unsynced rows and their pull.
void registerWith(SyncTableRegistry &tables);

// Sends one local student (with its subjects) and marks its row synced. A row that is gone or
// already synced sends nothing; what neither the row nor `record` holds stays as the backend has
// it, and a student the backend lacks is inserted.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the roster and writes it; false when it did not come whole.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);
// Writes the roster read by pull() in one transaction; false when a student could not be written.
bool writeStudents(SyncService &engine, const QString &centerId, const QList<Student> &students);

} // namespace StudentsSync
