#include "features/auth/data/guarded_local_data_wiper.h"

#include "core/monitoring/app_logger.h"
#include "core/providers/saved_identity_keys.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "platform/key_value_store.h"

namespace {

// The queued operations describe rows of the wiped database; a wipe that failed (it logs and
// returns) left the rows, so their operations stay too.
void discardQueueOnceWiped(SyncService &engine)
{
    const UnsyncedChanges left = engine.unsyncedChanges();
    if (left.isCountKnown && left.unsyncedRows == 0)
        engine.discardQueuedOperations();
}

} // namespace

UnsyncedChangesKeptException::UnsyncedChangesKeptException(int count)
    : std::runtime_error(
        QStringLiteral("توجد %1 تغييرات لم تُرفع بعد للحساب السابق على هذا الجهاز. سجّل الدخول به "
                       "أولاً لرفعها، أو وافق على حذفها.")
            .arg(count)
            .toStdString())
    , m_count(count)
{
}

GuardedLocalDataWiper::GuardedLocalDataWiper(std::shared_ptr<SyncService> engine)
    : m_engine(std::move(engine))
{
}

QCoro::Task<> GuardedLocalDataWiper::clearAllLocalData(bool full)
{
    if (!full) {
        co_await LocalDataWiper::clearAllLocalData(false);
        co_return;
    }
    // After a sign-out nobody is signed in; a signed-in user here is another account than the
    // one whose data this machine holds.
    const WipeCause cause
        = SupabaseClientManager::currentUser() ? WipeCause::NewUserOrCenter : WipeCause::SignOut;
    std::shared_ptr<SyncService> engine = m_engine;
    if (!co_await engine->confirmWipe(cause)) {
        AppLogger::warning(
            QStringLiteral(
                "⚠️ لم يتم مسح البيانات المحلية: توجد تغييرات لم تُرفع بعد"),
            engine->unsyncedChanges().total());
        co_return;
    }
    co_await LocalDataWiper::clearAllLocalData(true);
    discardQueueOnceWiped(*engine);
}

QCoro::Task<> GuardedLocalDataWiper::cleanupLocalDatabaseForNewCenter(QString centerId)
{
    const std::optional<QString> lastCenterId
        = KeyValueStore::instance().getString(SavedIdentityKeys::lastCenterId);
    const bool wipes = !lastCenterId || *lastCenterId != centerId;
    std::shared_ptr<SyncService> engine = m_engine;
    if (wipes && !co_await engine->confirmWipe(WipeCause::NewUserOrCenter))
        throw UnsyncedChangesKeptException(engine->unsyncedChanges().total());
    co_await LocalDataWiper::cleanupLocalDatabaseForNewCenter(centerId);
    if (wipes)
        discardQueueOnceWiped(*engine);
}
