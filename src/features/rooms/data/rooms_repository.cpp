/*
 * Answers with the backend's rooms or, failing that, with those of the local table. A fetched list
 * is saved before it is returned, and later offline calls read it. A failed fetch is logged and
 * control goes on to the local read.
 */
#include "features/rooms/data/rooms_repository.h"

#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "platform/async.h"
#include "platform/console.h"

namespace {

constexpr qint64 remoteTimeLimitMs = 30'000;

} // namespace

RoomsRepository::RoomsRepository(NetworkMonitor &network, std::shared_ptr<RoomsRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

QCoro::Task<QList<Room>> RoomsRepository::getRooms()
{
    if (!m_network.isOnline())
        co_return _getLocalRooms();
    try {
        // Passing the time limit throws too and so ends in the same fallback.
        const QList<Room> rooms = co_await Async::withTimeout(m_remote->getRooms(), remoteTimeLimitMs);
        m_local.saveRooms(rooms);
        co_return rooms;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [RoomsRepository] Fetch error, falling back to local: ")
            + errorText(std::current_exception()));
    }
    co_return _getLocalRooms();
}

QList<Room> RoomsRepository::_getLocalRooms() const
{
    const QList<Room> rooms = m_local.getRooms();
    if (!rooms.isEmpty())
        return rooms;
    // The source swallows a failed read as []: read once more so that such a failure is seen.
    return RoomsLocalSource::_readRooms();
}
