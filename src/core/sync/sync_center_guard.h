#pragma once

// The local database holds one centre's data: the one saved as "last_center_id" at sign-in.
namespace SyncCenterGuard {

// Throws, after its console line, when a centre is saved and the run works for another one (or
// for none): nothing of the local data may reach a centre it does not belong to.
void ensureLocalDataBelongsToRun();

} // namespace SyncCenterGuard
