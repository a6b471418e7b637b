/*
 * Puts a cache and an online check in front of the remote source. The ticket list is read through
 * the cache, which is stored under three keys: the rows, the time of saving and the centre they
 * belong to. Details, replies and new tickets need a connection and throw a readable message
 * without one. Opening a ticket marks the cached list as stale. Cache errors are caught here, so
 * they never fail an operation.
 */
#include "features/support/data/support_repository.h"

#include "core/error/message_exception.h"
#include "core/offline/cache_first_read.h"
#include "core/offline/cached_json_list.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;

namespace {

MessageException offline(const QString &firstLine)
{
    return MessageException(firstLine + QStringLiteral("\nيرجى التحقق من اتصالك والمحاولة مجدداً."));
}

QList<SupportTicket> ticketsOf(const QJsonArray &rows)
{
    QList<SupportTicket> tickets;
    tickets.reserve(rows.size());
    for (const QJsonValue &row : rows)
        tickets.append(SupportTicket::fromRow(row.toObject()));
    return tickets;
}

} // namespace

SupportRepository::SupportRepository(NetworkMonitor &network, std::shared_ptr<SupportRemoteSource> remote)
    : m_network(network)
    , m_remote(std::move(remote))
{
}

QCoro::Task<QList<SupportTicket>> SupportRepository::getCenterTickets()
{
    // The list is the current centre's, the same centre the remote source asks for.
    const QString centerId = CenterScope::currentOrEmpty();
    // The callbacks capture `this`, so the repository must outlive the read. The centre is
    // captured once at the start, so loading and saving use the same one even if the current
    // centre changes during the wait.
    const CacheFirstRead<QJsonArray> cacheFirst {
        QStringLiteral("SupportRepo"),
        QStringLiteral("tickets"),
        [this, centerId] { return _loadTicketsFromCache(centerId); },
        [this] { return _isCacheFresh(); },
        [this] { return m_remote->getCenterTickets(); },
        [this, centerId](const QJsonArray &rows) { _saveTicketsToCache(rows, centerId); },
    };
    QCoro::Task<std::optional<QJsonArray>> read = cacheFirst.read(m_network.isOnline());
    const std::optional<QJsonArray> rows = co_await std::move(read);
    // No rows from either source gives an empty list, not an error.
    co_return rows ? ticketsOf(*rows) : QList<SupportTicket> {};
}

QCoro::Task<TicketDetails> SupportRepository::getTicketDetails(QString ticketId)
{
    if (!m_network.isOnline())
        throw offline(QStringLiteral("تفاصيل التذكرة غير متاحة بدون اتصال بالإنترنت."));
    const QJsonObject row = co_await m_remote->getTicketDetails(ticketId);
    co_return TicketDetails::fromRow(row);
}

QCoro::Task<> SupportRepository::addTicketReply(QString message, QString ticketId)
{
    if (!m_network.isOnline())
        throw offline(QStringLiteral("لا يمكن إرسال الرد بدون اتصال بالإنترنت."));
    co_await m_remote->addTicketReply(std::move(message), std::move(ticketId));
}

QCoro::Task<QString> SupportRepository::openSupportTicket(
    QString category, QString description, QString priority, QString subject)
{
    if (!m_network.isOnline())
        throw offline(QStringLiteral("لا يمكن فتح تذكرة دعم بدون اتصال بالإنترنت."));
    const QString id = co_await m_remote->openSupportTicket(
        std::move(category), std::move(description), std::move(priority), std::move(subject));
    // Reached only after the ticket was created; a failed call throws before this and leaves the
    // cache as fresh as it was.
    _invalidateCache();
    co_return id;
}

// Returns nothing when there is no usable cache, which differs from a cached list without tickets:
// a stored "[]" passes both checks and gives an empty array. A missing centre key compares unequal
// to any centre, so it counts as a mismatch.
std::optional<QJsonArray> SupportRepository::_loadTicketsFromCache(const QString &centerId) const
{
    try {
        // A list without its centre (written before lists carried one) may be another centre's.
        if (KeyValueStore::instance().getString(cacheCenterKey) != centerId)
            return std::nullopt;
        if (KeyValueStore::instance().getString(cacheKey).value_or(QString()).isEmpty())
            return std::nullopt;
        QJsonArray rows;
        for (const QJsonObject &row : CachedJsonList::read(cacheKey))
            rows.append(row);
        return rows;
    } catch (...) {
        Console::print(QStringLiteral("⚠️  [SupportRepo] Failed to read cache: ") + currentError());
        return std::nullopt;
    }
}

bool SupportRepository::_isCacheFresh() const
{
    try {
        const std::optional<qint64> savedAt = KeyValueStore::instance().getInt(cacheTimeKey);
        // Without a saved time the list is not fresh. The limit is exclusive: a list exactly
        // cacheLifetimeMs old is already stale.
        return savedAt && Clock::instance().now().toMSecsSinceEpoch() - *savedAt < cacheLifetimeMs;
    } catch (...) {
        return false;
    }
}

// A failed save is logged and swallowed, so rows that were fetched successfully still reach the
// caller.
void SupportRepository::_saveTicketsToCache(const QJsonArray &tickets, const QString &centerId)
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        // Groups the three writes, because rows, time and centre describe one list and must not
        // drift apart. The batch needs a name: an unnamed temporary would end on this line, before
        // the writes.
        const KeyValueStore::Batch oneWrite(store);
        CachedJsonList::replace(cacheKey, tickets);
        store.setInt(cacheTimeKey, Clock::instance().now().toMSecsSinceEpoch());
        store.setString(cacheCenterKey, centerId);
    } catch (...) {
        Console::print(QStringLiteral("⚠️  [SupportRepo] Failed to save cache: ") + currentError());
    }
}

void SupportRepository::_invalidateCache()
{
    try {
        // Removes only the time. _isCacheFresh then answers false, while the rows and their centre
        // stay, so _loadTicketsFromCache can still return them.
        KeyValueStore::instance().remove(cacheTimeKey);
    } catch (...) {
        Console::print(QStringLiteral("⚠️  [SupportRepo] Failed to invalidate cache: ") + currentError());
    }
}
