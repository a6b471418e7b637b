/*
 * Compares the centre saved on this machine with the one the run resolves to, and stops the caller
 * by throwing when they differ.
 */
#include "core/sync/sync_center_guard.h"

#include <stdexcept>

#include "core/providers/center_scope.h"
#include "core/providers/saved_identity_keys.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

void SyncCenterGuard::ensureLocalDataBelongsToRun()
{
    const std::optional<QString> saved = KeyValueStore::instance().getString(SavedIdentityKeys::lastCenterId);
    // With no saved centre there is nothing to compare, so the check passes.
    if (!saved || saved->isEmpty())
        return;
    const std::optional<QString> resolved = CenterScope::currentCenterId();
    if (resolved && *resolved == *saved)
        return;
    Console::print(QStringLiteral("⚠️ [SyncService] Local data belongs to another centre: nothing sent"));
    throw std::runtime_error("Local data belongs to another centre: nothing sent");
}
