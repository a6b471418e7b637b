/*
 * Stops a sync run by throwing when the centre id saved on this machine is not the one the engine
 * resolves.
 */
#include "features/sync/data/sync_center_guard.h"

#include <stdexcept>

#include "core/sync/sync_service.h"
#include "features/auth/data/saved_identity_keys.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

void SyncCenterGuard::ensureLocalDataBelongsToRun(SyncService &engine)
{
    const std::optional<QString> saved = KeyValueStore::instance().getString(SavedIdentityKeys::lastCenterId);
    // With no saved id there is nothing to compare, and the run goes on.
    if (!saved || saved->isEmpty())
        return;
    const std::optional<QString> resolved = engine._getCenterId();
    // An unresolved centre counts as a mismatch.
    if (resolved && *resolved == *saved)
        return;
    Console::print(QStringLiteral("⚠️ [SyncService] Local data belongs to another centre: nothing sent"));
    throw std::runtime_error("Local data belongs to another centre: nothing sent");
}
