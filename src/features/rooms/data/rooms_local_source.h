#pragma once

#include <QList>

#include "core/database/rooms_table.h"
#include "shared/models/models.h"

// The rooms kept in the local table "rooms" for the current centre (CenterScope), so the room
// lists work offline. Without a registered local database it keeps nothing and answers [].
class RoomsLocalSource final
{
public:
    // Replaces nothing else: each room is written (insert or update) as synced under the centre,
    // all in one transaction. A failure is logged and swallowed; nothing is written then.
    void saveRooms(const QList<Room> &rooms) const;
    // The centre's stored rooms; [] (logged) when the table cannot be read.
    QList<Room> getRooms() const;

    // The centre's stored rooms; a failing read throws.
    static QList<Room> _readRooms();
    // Equipment split at ","; the status is read without regard to case, anything unknown available.
    static Room _rowToRoom(const RoomData &row);
    static RoomStatus _parseRoomStatus(const QString &status);
};
