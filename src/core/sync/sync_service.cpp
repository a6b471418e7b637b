#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/supabase/auth_types.h"
#include "platform/clock.h"

SyncService::SyncService(AppDatabase &database, QObject *parent) : ChangeNotifier(parent), m_database(database) {}

SyncService::~SyncService() = default;

QCoro::Task<> SyncService::initialize()
{
    co_return;
}

QCoro::Task<> SyncService::syncAll()
{
    co_return;
}

void SyncService::addSyncOperation(SyncOperation operation)
{
    m_queue.addOperation(std::move(operation));
}

bool SyncService::isPeriodicSyncActive() const
{
    return false;
}

void SyncService::addStage(std::shared_ptr<SyncStage> stage)
{
    m_stages.append(std::move(stage));
}

QMetaObject::Connection SyncService::onFreezeStateChanged(QObject *context, std::function<void(bool)> listener)
{
    return connect(this, &SyncService::freezeStateChanged, context, std::move(listener), Qt::QueuedConnection);
}

UnsyncedChanges SyncService::unsyncedChanges()
{
    return {};
}

QCoro::Task<UnsyncedChanges> SyncService::pushPendingChangesNow()
{
    co_return UnsyncedChanges{};
}

void SyncService::setWipeConfirmation(WipeConfirmation confirmation)
{
    m_wipeConfirmation = std::move(confirmation);
}

QCoro::Task<bool> SyncService::confirmWipe(WipeCause)
{
    co_return true;
}

void SyncService::discardQueuedOperations() {}

std::optional<QString> SyncService::_getCenterId()
{
    return std::nullopt;
}

void SyncService::dispose() {}
