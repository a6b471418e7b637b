/*
 * Replays queued room changes on the backend, one record at a time. push reads the local row
 * afresh, sends it and marks it synced last, so a failure leaves it unsynced. registerWith gives
 * both functions to the registry.
 */
#include "features/rooms/data/rooms_sync.h"

#include "core/database/app_database.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "features/rooms/data/rooms_local_source.h"
#include "features/rooms/data/rooms_remote_source.h"

namespace {

QCoro::Task<> push(SyncService &engine, SyncOperation operation, std::optional<QJsonObject>)
{
    AppDatabase &db = engine.database();
    const QString id = operation.recordId;
    const std::optional<RoomData> row = db.rooms().selectOneOrNone(Rooms::id.equals(id));
    // A row that is gone or already synced has nothing left to send.
    if (!row || row->isSynced)
        co_return;
    const Room room = RoomsLocalSource::_rowToRoom(*row);
    RoomsRemoteSource remote;
    if (operation.type == SyncOperationType::Create) {
        // C++ does not allow co_await inside a catch block, so the failure is kept here and the
        // update is awaited after the block.
        std::exception_ptr failure;
        try {
            co_await remote.addRoom(room);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (!isDuplicateKeyFailure(failure))
                std::rethrow_exception(failure);
            co_await remote.updateRoom(room);
        }
    } else {
        co_await remote.updateRoom(room);
    }
    SyncedRows::markSynced(db.rooms(), Rooms::id, id);
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    co_await RoomsRemoteSource().deleteRoom(id);
}

} // namespace

void RoomsSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords({ .tableNames = { QStringLiteral("rooms"), QStringLiteral("classrooms") },
        .push = &push,
        .remove = &deleteOnBackend });
}
