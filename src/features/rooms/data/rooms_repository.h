#pragma once

#include <QCoroTask>
#include <QList>

#include <memory>

#include "features/rooms/data/rooms_local_source.h"
#include "features/rooms/data/rooms_remote_source.h"
#include "shared/models/models.h"

class NetworkMonitor;

// The centre's rooms for every screen that offers one: online the backend's list (30 seconds at
// most), kept in the local table; offline, or when the backend fails or is too slow, the stored
// rooms. Only a failure to read the local table reaches the caller.
class RoomsRepository final
{
public:
    explicit RoomsRepository(NetworkMonitor &network,
        std::shared_ptr<RoomsRemoteSource> remote = std::make_shared<RoomsRemoteSource>());

    QCoro::Task<QList<Room>> getRooms();
    // The stored rooms; a failing read of the local table throws.
    QList<Room> _getLocalRooms() const;

private:
    NetworkMonitor &m_network;
    std::shared_ptr<RoomsRemoteSource> m_remote;
    RoomsLocalSource m_local;
};
