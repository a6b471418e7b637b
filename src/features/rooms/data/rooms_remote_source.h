#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "shared/models/models.h"

// The rooms' gateway to the backend: the current centre's rows of "classrooms" (CenterScope), the
// one room list of the system. Holds no state; the repository and the sync engine each make their
// own. Without a centre every operation fails with "Center ID not found" before any request; other
// failures are logged and keep their kind.
class RoomsRemoteSource final
{
public:
    // In the backend's order.
    QCoro::Task<QList<Room>> getRooms();
    QCoro::Task<> addRoom(Room room);
    QCoro::Task<> updateRoom(Room room);
    QCoro::Task<> deleteRoom(QString id);
};
