/*
 * Decides, for prices and staff, whether the cache or the backend answers, and keeps the cache in
 * step after writes. Price reads go through CacheFirstRead, which is given the cache, freshness,
 * fetch and save steps as callbacks; staff reads make the same kind of choice by hand. A write
 * checks its preconditions, awaits the backend and then reloads the affected list before returning
 * its result. The two sources hold no state, so what is shared is the preferences cache and the
 * network monitor, which must outlive this object.
 */
#include "features/settings/data/settings_repository.h"

#include "core/error/message_exception.h"
#include "core/offline/cache_first_read.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "platform/clock.h"

namespace {

constexpr qint64 cacheLifetimeMs = 300'000;

// A time stamp in the future (the clock was set back) counts as fresh.
bool isFresh(const std::optional<QDateTime> &cachedAt)
{
    // A list without a time stamp is stale. Stored at 10:00:00, it is fresh at 10:04:59 (299,000
    // ms) and stale at 10:05:00 (300,000 ms), because the comparison is strict.
    return cachedAt && cachedAt->msecsTo(Clock::instance().now()) < cacheLifetimeMs;
}

QString currentCentre()
{
    return CenterScope::require(SettingsRepository::missingCentre, NoCenterException::Form::Message);
}

} // namespace

SettingsRepository::SettingsRepository(NetworkMonitor &network)
    : m_network(network)
{
}

void SettingsRepository::requireOnline(const QString &refusal) const
{
    if (!m_network.isOnline())
        throw MessageException(refusal);
}

QCoro::Task<QList<CoursePrice>> SettingsRepository::getCoursePrices()
{
    // Read once and kept across the awaits, so prices are stored under the centre they were
    // requested for even if the current centre changes meanwhile. The callbacks capture it by
    // reference, which holds because it lives in the coroutine's frame until the read ends.
    const QString centerId = currentCentre();
    // An empty cached list is no answer online; a backend that cannot be read leaves the last copy
    // in place (and serves it) rather than caching an empty list over it.
    const CacheFirstRead<QList<CoursePrice>> read {
        .tag = QStringLiteral("SettingsRepo"),
        .noun = QStringLiteral("course prices"),
        .loadCache = [&]() -> std::optional<QList<CoursePrice>> {
            // Turning an empty list into "no cache" is what makes an online read go on to the
            // backend, even when the time stamp is fresh.
            QList<CoursePrice> cached = m_local.getCoursePrices(centerId);
            return cached.isEmpty() ? std::nullopt : std::optional<QList<CoursePrice>>(std::move(cached));
        },
        .isCacheFresh = [&] { return isFresh(m_local.getCoursePricesLastCacheTime(centerId)); },
        .fetch = [&] { return m_remote.fetchCoursePrices(centerId); },
        .saveCache = [&](const QList<CoursePrice> &prices) { m_local.saveCoursePrices(centerId, prices); },
    };
    const std::optional<QList<CoursePrice>> prices = co_await read.read(m_network.isOnline());
    // Nothing from either side becomes [], so a caller does not see the difference between no
    // prices and no answer.
    co_return prices.value_or(QList<CoursePrice> {});
}

QCoro::Task<QList<CenterUser>> SettingsRepository::getCenterUsers()
{
    // Taken once, so both conditions below judge the same network state.
    const bool online = m_network.isOnline();
    if (!online || isFresh(m_local.getUsersLastCacheTime())) {
        QList<CenterUser> cached = m_local.getCenterUsers();
        // Offline the cached list is final, even if empty or old. Online it must be both fresh and
        // non-empty; a fresh empty list still leads to a request.
        if (!cached.isEmpty() || !online)
            co_return cached;
    }
    // A failure here leaves the method before the save, so the cached list stays but is not served
    // in its place, unlike with prices.
    const QList<CenterUser> fetched = co_await m_remote.getCenterUsers();
    m_local.saveCenterUsers(fetched);
    co_return fetched;
}

QCoro::Task<QString> SettingsRepository::upsertCoursePrice(QString subjectName, double sessionPrice,
    std::optional<QString> gradeLevel, std::optional<double> monthlyPrice, qint64 sessionsPerMonth)
{
    // The centre is checked before the network, so offline without a centre the message is the one
    // about the centre.
    const QString centerId = currentCentre();
    requireOnline(QStringLiteral("Updating prices is only available online"));
    const QString id = co_await m_remote.upsertCoursePrice(centerId, std::move(subjectName), sessionPrice,
        std::move(gradeLevel), monthlyPrice, sessionsPerMonth);
    // The reload swallows its own failures, so a price that was saved is not reported as failed
    // because of the cache.
    co_await refreshCoursePrices(centerId);
    co_return id;
}

QCoro::Task<> SettingsRepository::deleteCoursePrice(QString priceId)
{
    requireOnline(QStringLiteral("Deleting prices is only available online"));
    co_await m_remote.deleteCoursePrice(std::move(priceId));
    // Without a centre there is no list of it to refresh.
    if (const std::optional<QString> centerId = CenterScope::currentCenterId())
        co_await refreshCoursePrices(*centerId);
}

QCoro::Task<PriceImpact> SettingsRepository::simulatePriceImpact(
    QString subjectName, std::optional<QString> gradeLevel, double newPrice)
{
    const QString centerId = currentCentre();
    requireOnline(QStringLiteral("Price simulation is only available online"));
    // Backend failures arrive as the default answer and not as an exception, so they become a
    // PriceImpact built from zeros.
    const QJsonObject answer = co_await m_remote.simulatePriceImpact(
        centerId, std::move(subjectName), std::move(gradeLevel), newPrice);
    co_return PriceImpact::fromMap(answer);
}

QCoro::Task<QString> SettingsRepository::addCenterUser(QString fullName, QString phone, QString role)
{
    requireOnline(QStringLiteral("Adding users is only available online"));
    const QString password
        = co_await m_remote.addCenterUser(std::move(fullName), std::move(phone), std::move(role));
    // This must not throw: the account exists by now, and an exception would lose the password its
    // creator has yet to see.
    co_await refreshCenterUsers();
    co_return password;
}

QCoro::Task<> SettingsRepository::refreshCoursePrices(QString centerId)
{
    try {
        // `centerId` is copied into the request, not moved, because it is needed again as the
        // cache key.
        m_local.saveCoursePrices(centerId, co_await m_remote.getCoursePrices(centerId));
    } catch (...) {
    }
}

QCoro::Task<> SettingsRepository::refreshCenterUsers()
{
    try {
        // The fetch is awaited before the save begins, so when it throws the previous list and its
        // time stamp remain.
        m_local.saveCenterUsers(co_await m_remote.getCenterUsers());
    } catch (...) {
    }
}
