/*
 * Serves the dashboard summary through a cache-first read and then lays this device's own figures
 * over it. The cache callbacks work on three preference entries (text, time and centre) and depend
 * on no member of the repository. The overlay runs on the JSON after the read, and only then is
 * the result mapped to value types. An await lies between the two stages, so the repository's
 * lifetime is checked before its members are used again.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "core/database/app_database.h"
#include "core/offline/cache_first_read.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "features/dashboard/data/dashboard_summary_mapper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;

namespace {

// What this device holds of one centre, whatever the backend has taken of it yet.
struct LocalFigures
{
    qint64 students = 0;
    qint64 subjects = 0;
    qint64 groups = 0;
    double todayRevenue = 0;
};

// The three counts are asked of the database as counts, while the revenue is added up here from
// the rows of the half-open range from the start of today to the start of tomorrow. A payment at
// 23:59:59 counts for today, one at the next midnight does not.
LocalFigures readLocalFigures(AppDatabase &database, const QString &centerId, QDate today)
{
    LocalFigures figures;
    figures.students = database.students().count(Students::centerId.equals(centerId));
    figures.subjects = database.subjects().count(Subjects::centerId.equals(centerId));
    figures.groups = database.groups().count(Groups::centerId.equals(centerId));
    // Only the day's rows are read, not the centre's whole history of payments.
    const Condition todays = Payments::centerId.equals(centerId)
        && Payments::date.isGreaterOrEqual(today.startOfDay())
        && Payments::date.isLessThan(today.addDays(1).startOfDay());
    for (const PaymentData &row : database.payments().select(todays))
        figures.todayRevenue += row.amount;
    return figures;
}

// Online the larger of the two figures stands; offline the local one. A backend figure of another
// kind than a number throws JsonReadError.
void overlay(QJsonObject &summary, const QString &key, double local, bool online)
{
    // With a backend count of 40, a local 42 replaces it online and a local 38 does not; offline
    // 38 replaces 40. A figure the backend left out counts as 0, so a local 0 adds no key online
    // but does offline.
    if (online) {
        const double remote = JsonRead::strictReal(JsonRead::field(summary, key)).value_or(0);
        if (local <= remote)
            return;
    }
    summary.insert(key, local);
}

} // namespace

DashboardRepository::DashboardRepository(NetworkMonitor &network, std::shared_ptr<AppDatabase> database,
    std::shared_ptr<DashboardRemoteSource> remote)
    : m_network(network)
    , m_database(std::move(database))
    , m_remote(std::move(remote))
{
}

QCoro::Task<DashboardSummary> DashboardRepository::getDashboardSummary(bool forceRefresh)
{
    // Read once, before any suspension, so that the request, the cache check and the overlay all
    // concern the same centre even if the scope changes during the await.
    const QString centerId = CenterScope::currentOrEmpty();
    // The callbacks capture the id and the remote source by value and otherwise call static
    // functions. None captures this, so they stay usable if the repository is destroyed while the
    // read is under way.
    const CacheFirstRead<QJsonObject> cacheFirst {
        .tag = QStringLiteral("DashboardRepo"),
        .noun = QStringLiteral("dashboard"),
        .loadCache = [centerId] { return _loadFromCache(centerId); },
        .isCacheFresh = [centerId] { return _isCacheFresh(centerId); },
        .fetch = [remote = m_remote, centerId] { return remote->getDashboardSummary(centerId); },
        .saveCache = [centerId](const QJsonObject &summary) { _saveToCache(summary, centerId); },
        .lines = {
            .offlineEmpty = QStringLiteral("No cache available offline, returning local figures only"),
            .offlineServed = QStringLiteral("Serving cached dashboard offline with local overlay"),
            .freshServed = QStringLiteral("Serving fresh cache with local overlay"),
            .remoteLoaded = QStringLiteral("Remote dashboard loaded & cached"),
        },
        .rereadForFallback = true,
    };
    QCoro::Task<std::optional<QJsonObject>> read = cacheFirst.read(m_network.isOnline(), forceRefresh);
    // The weak pointer must be a local taken before the await: afterwards m_lifetime itself may be
    // gone. It expires with the repository, which holds the shared pointer.
    const std::weak_ptr<const bool> repositoryAlive = m_lifetime;
    const std::optional<QJsonObject> summary = co_await std::move(read);
    // With the repository gone, m_database and m_network are out of reach, so the answer is mapped
    // without local figures. A read that gave nothing becomes an empty object in both branches.
    if (repositoryAlive.expired())
        co_return DashboardSummaryMapper::fromJson(summary.value_or(QJsonObject()), Clock::instance().now());
    co_return _served(summary.value_or(QJsonObject()), centerId);
}

std::optional<QJsonObject> DashboardRepository::_loadFromCache(const QString &centerId)
{
    // Every failure, unparsable text included, ends as "no cache" and leaves the caller free to
    // use another source.
    try {
        const KeyValueStore &store = KeyValueStore::instance();
        const QString data = store.getString(cacheDataKey).value_or(QString());
        if (data.isEmpty())
            return std::nullopt;
        // A cache without a centre (an older one) is served to any centre.
        const std::optional<QString> cachedCenter = store.getString(cacheCenterKey);
        if (cachedCenter && *cachedCenter != centerId) {
            Console::print(
                QStringLiteral("⚠️  [DashboardRepo] Cache center mismatch (cached: %1, requested: %2)")
                    .arg(*cachedCenter, centerId));
            return std::nullopt;
        }
        return DashboardSummaryMapper::fromCacheText(data);
    } catch (...) {
        Console::print(QStringLiteral("⚠️  [DashboardRepo] Failed to read cache: ") + currentError());
        return std::nullopt;
    }
}

bool DashboardRepository::_isCacheFresh(const QString &centerId)
{
    try {
        const KeyValueStore &store = KeyValueStore::instance();
        const std::optional<qint64> storedAt = store.getInt(cacheTimeKey);
        if (!storedAt)
            return false;
        // The same centre test as in _loadFromCache, so a recent entry of another centre is not
        // reported as fresh.
        const std::optional<QString> cachedCenter = store.getString(cacheCenterKey);
        if (cachedCenter && *cachedCenter != centerId)
            return false;
        // The comparison is strict: an entry 119,999 ms old is fresh, one of exactly 120,000 ms is
        // not.
        return Clock::instance().now().toMSecsSinceEpoch() - *storedAt < cacheLifetimeMs;
    } catch (...) {
        // A store that cannot be read counts as stale rather than failing the request.
        return false;
    }
}

void DashboardRepository::_saveToCache(const QJsonObject &summary, const QString &centerId)
{
    try {
        KeyValueStore &store = KeyValueStore::instance();
        // The three entries describe one answer and belong together: the centre decides whether
        // the text may be served and the time how long. A new text beside an old centre or time
        // would be misjudged by the readers above.
        const KeyValueStore::Batch oneWrite(store);
        store.setString(cacheDataKey, DashboardSummaryMapper::toCacheText(summary));
        store.setInt(cacheTimeKey, Clock::instance().now().toMSecsSinceEpoch());
        store.setString(cacheCenterKey, centerId);
    } catch (...) {
        // A failed save is only logged, so the summary being saved can still be served.
        Console::print(QStringLiteral("⚠️  [DashboardRepo] Failed to save cache: ") + currentError());
    }
}

// The device's counts of students, subjects and groups and the money it received today replace
// the backend's figures offline, and online wherever they are larger (rows the backend has not
// taken yet). Only the given centre's rows count: an empty centre id adds nothing, rather than
// the rows of every centre this device has held. A failure keeps the figures overlaid so far.
QJsonObject DashboardRepository::_enrichWithDriftStats(QJsonObject summary, const QString &centerId) const
{
    if (!m_database || centerId.isEmpty())
        return summary;
    try {
        // The local figures are read in full before the first overlay, so a database failure
        // leaves the summary exactly as it came.
        const LocalFigures local = readLocalFigures(*m_database, centerId, Clock::instance().now().date());
        const bool online = m_network.isOnline();
        overlay(summary, QStringLiteral("student_count"), double(local.students), online);
        overlay(summary, QStringLiteral("course_count"), double(local.subjects), online);
        overlay(summary, QStringLiteral("group_count"), double(local.groups), online);
        overlay(summary, QStringLiteral("today_revenue"), local.todayRevenue, online);
        Console::print(QStringLiteral("⚡ [DashboardRepo] Enriched stats: Students=%1, TodayRevenue=%2")
                           .arg(local.students)
                           .arg(WireFormats::realText(local.todayRevenue)));
    } catch (...) {
        // A JsonReadError from overlay stops here too, but the figure that caused it is still in
        // the summary, and the mapper reads it again under its own rules.
        Console::print(QStringLiteral("⚠️ [DashboardRepo] Local overlay failed: ") + currentError());
    }
    return summary;
}

// The overlay has to come first because it replaces JSON keys that the mapper then reads. It is
// applied at each serving, to a copy, so later local rows show even when the same cached text is
// served again.
DashboardSummary DashboardRepository::_served(const QJsonObject &summary, const QString &centerId) const
{
    return DashboardSummaryMapper::fromJson(
        _enrichWithDriftStats(summary, centerId), Clock::instance().now());
}
