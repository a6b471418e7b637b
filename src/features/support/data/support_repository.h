#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "features/support/data/support_remote_source.h"
#include "features/support/domain/support_ticket.h"

class NetworkMonitor;

// The centre's support tickets. The list is kept in the preferences for an hour, marked with its
// centre (one cache per machine; another centre's list is never served), and stands in for the
// backend offline or when it fails. Details, replies and new tickets need the network: offline
// they fail at once with a two-line message, and nothing is queued for later.
class SupportRepository final
{
public:
    static constexpr qint64 cacheLifetimeMs = 60 * 60 * 1000;
    static inline const QString cacheKey = QStringLiteral("support_tickets_cache");
    static inline const QString cacheTimeKey = QStringLiteral("support_tickets_cache_time");
    static inline const QString cacheCenterKey = QStringLiteral("support_tickets_cache_center");

    explicit SupportRepository(NetworkMonitor &network,
        std::shared_ptr<SupportRemoteSource> remote = std::make_shared<SupportRemoteSource>());

    // Never fails: at worst the stale cache of this centre or an empty list.
    QCoro::Task<QList<SupportTicket>> getCenterTickets();
    QCoro::Task<TicketDetails> getTicketDetails(QString ticketId);
    QCoro::Task<> addTicketReply(QString message, QString ticketId);
    // The new ticket's id; the cached list stops counting as fresh.
    QCoro::Task<QString> openSupportTicket(
        QString category, QString description, QString priority, QString subject);

private:
    // The cached rows of `centerId`; none when absent, of another centre or unreadable.
    std::optional<QJsonArray> _loadTicketsFromCache(const QString &centerId) const;
    bool _isCacheFresh() const;
    void _saveTicketsToCache(const QJsonArray &tickets, const QString &centerId);
    void _invalidateCache();

    NetworkMonitor &m_network;
    std::shared_ptr<SupportRemoteSource> m_remote;
};
