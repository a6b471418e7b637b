#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

#include "features/dashboard/data/dashboard_remote_source.h"
#include "features/dashboard/domain/dashboard_summary.h"

class AppDatabase;
class NetworkMonitor;

// The current centre's dashboard summary (CenterScope; without a centre, the summary of the empty
// centre id, which takes no local figures): the backend's answer kept for two minutes in the
// preferences (one cache per machine, marked with its centre), the last cached answer when the
// backend fails or the machine is offline, and always the counts of this device's own rows laid
// over it, so that what was added offline shows at once. It never fails: at worst the local
// figures alone.
class DashboardRepository final
{
public:
    static constexpr qint64 cacheLifetimeMs = 120'000;
    static inline const QString cacheDataKey = QStringLiteral("dashboard_cache_data");
    static inline const QString cacheTimeKey = QStringLiteral("dashboard_cache_time");
    static inline const QString cacheCenterKey = QStringLiteral("dashboard_cache_center");

    // Without a database the summaries go out without the local overlay.
    DashboardRepository(NetworkMonitor &network, std::shared_ptr<AppDatabase> database,
        std::shared_ptr<DashboardRemoteSource> remote = std::make_shared<DashboardRemoteSource>());

    // `forceRefresh` skips only the freshness check, not the fall-backs. A summary holding a
    // figure that is no number is broken: it fails with JsonReadError naming the figure.
    QCoro::Task<DashboardSummary> getDashboardSummary(bool forceRefresh = false);

private:
    // The cached summary of `centerId`; none when absent, of another centre or unreadable.
    static std::optional<QJsonObject> _loadFromCache(const QString &centerId);
    static bool _isCacheFresh(const QString &centerId);
    static void _saveToCache(const QJsonObject &summary, const QString &centerId);
    // The summary with the local figures laid over it (see the .cpp for the rule).
    QJsonObject _enrichWithDriftStats(QJsonObject summary, const QString &centerId) const;
    // The overlaid summary read into its value type, as of the clock's now.
    DashboardSummary _served(const QJsonObject &summary, const QString &centerId) const;

    NetworkMonitor &m_network;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<DashboardRemoteSource> m_remote;
    // Expires with the repository: a read whose answer arrives after the screens' scope ended
    // (signed out, window closed) must not touch it.
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};
