#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

class SyncService;
class SyncTableRegistry;

// How the synchronisation engine keeps the centre's payments in step with the backend, and replays
// the expenses recorded offline.
namespace PaymentsSync {

// Registers the payments' queued operations, the push of their unsynced rows and their pull, and
// the replay of queued expense creations.
void registerWith(SyncTableRegistry &tables);

// Sends one local payment, booked on the invoice of its own month however late it is sent, and
// marks its row synced; a row that is gone or already synced sends nothing. A payment found booked
// after a lost reply is updated, never booked twice; one the look-up cannot tell about is left
// unsynced and unsent, and one this program is sending now fails this attempt, to be tried again.
QCoro::Task<> push(SyncService &engine, QString id, std::optional<QJsonObject> record);
// Reads the payments and writes them; false when they did not come whole.
QCoro::Task<bool> pull(SyncService &engine, QString centerId);

} // namespace PaymentsSync
