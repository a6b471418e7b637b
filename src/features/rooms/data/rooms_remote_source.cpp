/*
 * Lists, adds, changes and deletes the centre's classrooms on the backend, each as a coroutine
 * with a single request. The centre is fetched before the try block, so a missing one is thrown
 * without being logged here. Failures of the request are logged and thrown on, and the callers
 * decide: the repository falls back to stored rooms, the sync looks for a duplicate key.
 */
#include "features/rooms/data/rooms_remote_source.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/postgrest_builder.h"
#include "core/utils/enum_names.h"
#include "platform/console.h"

namespace {

using BackendRequests::currentError;
using BackendRequests::from;

const QString classrooms = QStringLiteral("classrooms");

// The columns a room write sets; Room::fromJson reads them back.
QJsonObject roomColumns(const Room &room, const QString &centerId)
{
    // The id is left out: addRoom adds it, while updateRoom uses it to find the row. Equipment
    // goes out as a JSON array, not as the comma-separated text of the local table.
    return QJsonObject {
        { QStringLiteral("name"), room.name },
        { QStringLiteral("room_number"), room.number },
        { QStringLiteral("capacity"), room.capacity },
        { QStringLiteral("status"), enumName(room.status) },
        { QStringLiteral("equipment"), QJsonArray::fromStringList(room.equipment) },
        { QStringLiteral("center_id"), centerId },
    };
}

} // namespace

QCoro::Task<QList<Room>> RoomsRemoteSource::getRooms()
{
    const QString centerId = CenterScope::require();
    try {
        const QJsonArray rows
            = co_await from(classrooms).select().eq(QStringLiteral("center_id"), centerId).rows();
        QList<Room> rooms;
        rooms.reserve(rows.size());
        for (const QJsonValue &row : rows)
            rooms.append(Room::fromJson(row.toObject()));
        co_return rooms;
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsRemoteSource] Error fetching rooms: ") + currentError());
        throw;
    }
}

// The room is taken by value because the coroutine may still be running when the caller's own
// object is gone.
QCoro::Task<> RoomsRemoteSource::addRoom(Room room)
{
    const QString centerId = CenterScope::require();
    try {
        QJsonObject row = roomColumns(room, centerId);
        // The caller chooses the id, so a creation sent twice can be recognised as a duplicate.
        row.insert(QStringLiteral("id"), room.id);
        co_await from(classrooms).insert(row).execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsRemoteSource] Error adding room: ") + currentError());
        // The same exception goes on, so the sync can still recognise a duplicate key and update
        // the room instead.
        throw;
    }
}

QCoro::Task<> RoomsRemoteSource::updateRoom(Room room)
{
    const QString centerId = CenterScope::require();
    try {
        // Both the id and the centre must match, so an id that belongs to another centre changes
        // nothing there. deleteRoom filters in the same way.
        co_await from(classrooms)
            .update(roomColumns(room, centerId))
            .eq(QStringLiteral("id"), room.id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsRemoteSource] Error updating room: ") + currentError());
        throw;
    }
}

QCoro::Task<> RoomsRemoteSource::deleteRoom(QString id)
{
    const QString centerId = CenterScope::require();
    try {
        co_await from(classrooms)
            .deleteRows()
            .eq(QStringLiteral("id"), id)
            .eq(QStringLiteral("center_id"), centerId)
            .execute();
    } catch (...) {
        Console::print(QStringLiteral("❌ [RoomsRemoteSource] Error deleting room: ") + currentError());
        throw;
    }
}
