/*
 * Turns rows of the local table into rooms and rooms back into rows, for the centre in use.
 * saveRooms and getRooms log a failure and go on, while _readRooms lets it through, so a caller
 * that must tell an empty table from a failed read uses _readRooms.
 */
#include "features/rooms/data/rooms_local_source.h"

#include "core/database/app_database.h"
#include "core/database/batch.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/enum_names.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"

namespace {

using BackendRequests::currentError;

// Looked up at each call, so a database registered later is found; callers must check for null.
std::shared_ptr<AppDatabase> localDatabase()
{
    ServiceLocator &locator = ServiceLocator::instance();
    return locator.isRegistered<AppDatabase>() ? locator.get<AppDatabase>() : nullptr;
}

} // namespace

QList<Room> RoomsLocalSource::_readRooms()
{
    const std::shared_ptr<AppDatabase> db = localDatabase();
    if (!db)
        return {};
    QList<Room> rooms;
    for (const RoomData &row :
        db->rooms().select(Rooms::centerId.equals(CenterScope::currentCenterId().value_or(QString()))))
        rooms.append(_rowToRoom(row));
    return rooms;
}

// The row's centre and sync flag are not carried over, so a caller that needs them must keep the
// row.
Room RoomsLocalSource::_rowToRoom(const RoomData &row)
{
    Room room;
    room.id = row.id;
    room.number = row.number;
    room.name = row.name;
    room.capacity = row.capacity;
    // Splitting an empty text would give one empty item instead of an empty list.
    if (row.equipment && !row.equipment->isEmpty())
        room.equipment = row.equipment->split(QLatin1Char(','));
    room.status = _parseRoomStatus(row.status);
    return room;
}

RoomStatus RoomsLocalSource::_parseRoomStatus(const QString &status)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("occupied"))
        return RoomStatus::occupied;
    if (lower == QLatin1String("maintenance"))
        return RoomStatus::maintenance;
    // A new status reads as available until it gets a branch above.
    return RoomStatus::available;
}

void RoomsLocalSource::saveRooms(const QList<Room> &rooms) const
{
    const std::shared_ptr<AppDatabase> db = localDatabase();
    if (!db)
        return;
    try {
        const QString centerId = CenterScope::currentCenterId().value_or(QString());
        // Taken once, so the whole batch carries the same time.
        const QDateTime now = Clock::instance().now();
        db->batch([&](Batch &batch) {
            for (const Room &room : rooms) {
                RoomData row;
                row.id = room.id;
                row.centerId = centerId;
                row.number = room.number;
                row.name = room.name;
                row.capacity = room.capacity;
                if (!room.equipment.isEmpty())
                    row.equipment = room.equipment.join(QLatin1Char(','));
                row.status = enumName(room.status);
                // The rooms' sync skips rows marked like this and does not send them back to the
                // backend.
                row.isSynced = true;
                row.updatedAt = now;
                batch.insert(db->rooms(), row, InsertMode::InsertOrUpdate);
            }
        });
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsLocalSource] Error saving rooms: ") + currentError());
    }
}

QList<Room> RoomsLocalSource::getRooms() const
{
    try {
        return _readRooms();
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsLocalSource] Error fetching rooms: ") + currentError());
        return {};
    }
}
