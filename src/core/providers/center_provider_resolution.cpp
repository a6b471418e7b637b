/*
 * Resolves the signed-in user's centre and fills the context from the backend, with the local
 * cache standing in when that fails. initialize subscribes to auth and freeze events and hands
 * over to runInitialize, which takes the online path (_initializeFromNetwork, then loadCenterData,
 * then _loadRoleAndPermissions) or finishFromLocalCache. The shared state is guarded by
 * m_initGeneration: a coroutine remembers the number it started with and, after a wait, stops if
 * the number has moved on or the provider is gone. Successful reads refresh the cached row, role
 * and permissions for the next failure.
 */
#include "core/providers/center_provider.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>

#include <algorithm>

#include "core/error/app_exceptions.h"
#include "core/error/user_facing_error.h"
#include "core/offline/center_status.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_resolver.h"
#include "core/providers/center_scope.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/auth_types.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/sync_service.h"
#include "platform/async.h"
#include "platform/console.h"
#include "platform/service_locator.h"

using BackendRequests::currentError;

namespace {

constexpr qint64 timeLimitMs = CenterProvider::requestTimeLimitMs;

// Used when a centre id is known but no row is cached. It reads as approved and active;
// finishFromLocalCache lays a cached freeze over it afterwards.
QJsonObject offlinePlaceholder(const QString &centerId)
{
    return QJsonObject {
        { QStringLiteral("id"), centerId },
        { QStringLiteral("name"), CenterProvider::offlineCenterName },
        { QStringLiteral("approval_status"), QStringLiteral("approved") },
        { QStringLiteral("is_active"), true },
    };
}

// One element that is not text rejects the whole list: ["a", 5] throws instead of giving a
// shortened list, and _loadRoleAndPermissions then falls back to the cached permissions.
QStringList textList(const QJsonArray &values)
{
    QStringList texts;
    for (const QJsonValue &value : values) {
        if (!value.isString())
            throw FormatException(QStringLiteral("a permission that is not text"));
        texts << value.toString();
    }
    return texts;
}

// Built outside the coroutines: g++ 12 rejects string literals in braced lists inside a coroutine.
QJsonObject centerParameter(const QString &centerId)
{
    return QJsonObject { { QStringLiteral("p_center_id"), centerId } };
}

// The context's console lines for each centre look-up.
class ConsoleLookupReport final : public CenterLookupObserver
{
public:
    void found(const ResolvedCenter &resolved) override
    {
        switch (resolved.source) {
        case CenterSource::Administrator:
            Console::print(QStringLiteral("✅ Found center as admin: ") + resolved.centerId
                + QStringLiteral(" (status: ")
                + resolved.row.value(QStringLiteral("approval_status")).toString() + QStringLiteral(")"));
            return;
        case CenterSource::Teacher:
            Console::print(QStringLiteral("✅ Found center as teacher: ") + resolved.centerId);
            return;
        case CenterSource::Student:
            Console::print(QStringLiteral("✅ Found center as student: ") + resolved.centerId);
            return;
        case CenterSource::Metadata:
            Console::print(QStringLiteral("✅ Found center from metadata: ") + resolved.centerId);
            return;
        }
    }
    void failed(CenterSource source, std::exception_ptr error) override
    {
        const char *table = source == CenterSource::Administrator ? "centers"
            : source == CenterSource::Teacher                     ? "teacher_enrollments"
                                                                  : "student_enrollments";
        Console::print(QStringLiteral("⚠️ ") + QLatin1String(table) + QStringLiteral(" query failed: ")
            + errorText(error));
    }
};

} // namespace

// Can be awaited repeatedly: each subscription has its own guard, and a centre already held ends
// the call early. A finished resolution that found no centre does not stop the next call from
// trying again.
QCoro::Task<> CenterProvider::initialize()
{
    if (!m_authSubscription) {
        // Passed as the receiver for the auth callback and reset by dispose. Its presence also
        // keeps a second initialize from subscribing twice.
        m_authSubscription = std::make_unique<QObject>();
        if (SupabaseClientManager::isInitialized()) {
            SupabaseClientManager::auth().onAuthStateChange(
                m_authSubscription.get(), [this](const AuthStateChange &change) { onAuthEvent(change); });
        }
    }
    if (!m_hasFreezeSubscription)
        attachFreezeListener();
    if (m_isInitialized && hasCenter())
        co_return;
    co_await runInitialize();
}

void CenterProvider::onAuthEvent(const AuthStateChange &change)
{
    if (change.event == AuthChangeEvent::SignedOut) {
        Console::print(QStringLiteral("🔴 [CenterProvider] Auth SignedOut - clearing data"));
        clear();
        return;
    }
    if (change.event != AuthChangeEvent::SignedIn || !change.session)
        return;
    const QString userId = change.session->user.id;
    // A repeated sign-in event for the same user leaves the loaded centre alone. m_lastUserId is
    // set by _initializeFromNetwork and emptied by forgetUser, so after a sign-out the same id
    // gets past this test.
    if (m_lastUserId && *m_lastUserId == userId)
        return;
    Console::print(QStringLiteral("🟢 [CenterProvider] New user detected: ") + userId
        + QStringLiteral(" (was: ") + m_lastUserId.value_or(QStringLiteral("null")) + QStringLiteral(")"));
    // Nothing of the previous user's rights carries over to this one.
    forgetUser();
    // Started without waiting, since this handler is an ordinary function. The generation raised
    // in runInitialize makes work still running for the previous user drop its results.
    Async::start(reinitialize());
}

void CenterProvider::attachFreezeListener()
{
    // A sync engine that cannot be obtained must not stop the centre from being resolved.
    // m_hasFreezeSubscription then stays false, and the next initialize tries to attach again.
    try {
        std::shared_ptr<SyncService> engine = ServiceLocator::instance().get<SyncService>();
        m_freezeSubscription = engine->onFreezeStateChanged(this, [this](bool frozen) { setFrozen(frozen); });
        m_hasFreezeSubscription = true;
    } catch (...) {
        Console::print(QStringLiteral("⚠️ Could not attach freeze listener: ") + currentError());
    }
}

QCoro::Task<> CenterProvider::runInitialize()
{
    // Raising the number makes this the current resolution and outdates those before it. A run
    // that holds 3 finds 4 after its wait once a second run has begun, and returns without
    // touching the state.
    const int generation = ++m_initGeneration;
    QPointer<CenterProvider> alive(this);
    // alive is tested first because the provider may have been destroyed during a wait, and
    // reading m_initGeneration would then touch freed memory.
    auto isCurrent = [&] { return alive && generation == m_initGeneration; };
    m_isLoading = true;
    m_error.reset();
    m_unresolvedReason.reset();
    notifyListeners();

    // Kept for use after the try block, because C++ does not allow co_await inside a catch handler
    // and the fallback has to be awaited. The inner failure below is carried out of its handlers
    // for the same reason.
    std::exception_ptr unexpected;
    try {
        NetworkMonitor &monitor = NetworkMonitor::instance();
        if (!monitor.hasChecked()) {
            co_await monitor.checkConnection();
            if (!isCurrent())
                co_return;
        }
        if (!monitor.isOnline()) {
            co_await finishFromLocalCache(QStringLiteral("offline"));
            co_return;
        }
        std::exception_ptr failure;
        bool timedOut = false;
        // Tells a finishFromLocalCache call made meanwhile that an answer is still on its way. The
        // mark is taken back before the fallback below, which could otherwise decline to use the
        // cache and wait for a resolution that has already ended.
        m_onlineGeneration = generation;
        try {
            // One limit of 30 s covers the look-ups and the load together, although the requests
            // in loadCenterData also carry the same limit one by one.
            co_await Async::withTimeout(_initializeFromNetwork(generation), timeLimitMs);
        } catch (const TimeoutException &) {
            failure = std::current_exception();
            timedOut = true;
        } catch (...) {
            failure = std::current_exception();
        }
        // Past its time limit the resolution no longer holds the loading screen, though its late
        // answers still land.
        if (alive && m_onlineGeneration == generation)
            m_onlineGeneration = 0;
        if (!failure || !isCurrent())
            co_return;
        const QString text = errorText(failure);
        if (timedOut)
            Console::print(
                QStringLiteral("⏱️ [CenterProvider] Online init timed out — using cache: ") + text);
        else
            Console::print(
                QStringLiteral("⚠️ [CenterProvider] Online init failed — using cache: ") + text);
        // Reported before the unresolved check, so that if the monitor turns offline over this
        // failure, noteUnresolvedUnlessCached records nothing.
        NetworkMonitor::instance().handleNetworkError(failure);
        co_await finishFromLocalCache(
            timedOut ? QStringLiteral("online_timeout") : QStringLiteral("online_error"));
        if (isCurrent())
            noteUnresolvedUnlessCached(UserFacingError::text(failure));
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (!unexpected || !isCurrent())
        co_return;
    const QString text = errorText(unexpected);
    Console::print(QStringLiteral("❌ Error initializing center: ") + text);
    // Set before the fallback, which replaces it only when reading the cache fails as well.
    m_error = UserFacingError::text(unexpected);
    co_await finishFromLocalCache(QStringLiteral("init_exception"));
}

// Takes the centre id from the first source that has one: the id already held, the online
// look-ups, then the saved id. A failed load is handled inside loadCenterData, so what reaches
// runInitialize as an exception comes mainly from the look-ups.
QCoro::Task<> CenterProvider::_initializeFromNetwork(int generation)
{
    QPointer<CenterProvider> alive(this);
    auto isCurrent = [&] { return alive && generation == m_initGeneration; };

    const std::optional<AuthUser> user = SupabaseClientManager::currentUser();
    // Without a user the run counts as finished and the loading flag drops, but no centre is held,
    // so the next initialize still runs.
    if (!user) {
        if (!isCurrent())
            co_return;
        m_error = QStringLiteral("User not authenticated");
        m_isLoading = false;
        m_isInitialized = true;
        notifyListeners();
        co_return;
    }
    const QString userId = user->id;
    m_lastUserId = userId;
    Console::print(QStringLiteral("🔍 Looking for center for user: ") + userId);

    // Found ids go to a local first: the cache may meanwhile have filled the context for the
    // loading screen's fail-safe, and the lookups must still run.
    QString found = m_centerId.value_or(QString());
    if (found.isEmpty()) {
        std::optional<QJsonObject> metadata = user->userMetadata;
        // isCurrent goes along so that the look-ups can tell when this run is outdated.
        const std::optional<ResolvedCenter> resolved
            = co_await CenterResolver::resolve(SupabaseClientManager::sharedClient(), userId,
                std::move(metadata), std::make_shared<ConsoleLookupReport>(), isCurrent);
        if (!isCurrent())
            co_return;
        if (resolved)
            found = resolved->centerId;
    }
    if (found.isEmpty()) {
        // Also reached online when the look-ups named no centre. The saved id is then treated like
        // a found one, and loadCenterData still has to read its row.
        found = CenterScope::savedCenterId().value_or(QString());
        if (!found.isEmpty())
            Console::print(QStringLiteral("✅ Found center from local storage (Offline): ") + found);
    }

    if (!isCurrent())
        co_return;
    if (!found.isEmpty()) {
        // Set before the load, which returns at once when no centre id is held.
        m_centerId = found;
        co_await loadCenterData();
    } else {
        Console::print(QStringLiteral("❌ No center assigned to user"));
        m_error = QStringLiteral("No center assigned to user");
    }
    // Needed again after the load: a newer run may have raised m_isLoading meanwhile, and dropping
    // it here would end that run's loading state too early.
    if (!isCurrent())
        co_return;
    m_isLoading = false;
    m_isInitialized = true;
    notifyListeners();
}

// Nothing is awaited in this body, which is why no generation check follows its steps.
QCoro::Task<> CenterProvider::finishFromLocalCache(QString reason)
{
    // A centre that is already resolved is not overwritten with older cached data; just the
    // loading flag is taken back.
    if (m_isInitialized && hasCenter()) {
        m_isLoading = false;
        notifyListeners();
        co_return;
    }
    // While the server has not yet said which role the user has here, the cache stands in only
    // with a role the server gave this user at this centre before. Without one the online
    // resolution, which has a time limit of its own, is waited for: screens drawn for a stand-in
    // role would change under the user when the answer came.
    if (isResolvingOnline() && !m_roleAnswered && !isCachedRoleKnown()) {
        Console::print(
            QStringLiteral(
                "⏳ [CenterProvider] Waiting for the online resolution, no role is known yet (reason=")
            + reason + QStringLiteral(")"));
        co_return;
    }
    // The generation is left alone: an online resolution still running replaces what the cache
    // gives here when its answer arrives.
    Console::print(QStringLiteral("⚡ [CenterProvider] Loading from local cache (reason=") + reason
        + QStringLiteral(")"));
    try {
        LocalCacheService &cache = LocalCacheService::instance();
        // An id already held wins, then the saved one, then the one in the cache. Whichever is
        // found stays in m_centerId, so later loads use it.
        if (!m_centerId) {
            m_centerId = CenterScope::savedCenterId();
            if (!m_centerId)
                m_centerId = cache.getCenterId();
        }
        // With no id from any of these sources no row is made up, and the context ends initialized
        // but without a centre.
        if (hasCenter()) {
            if (const std::optional<QJsonObject> cached = cache.getCenterData()) {
                setCenterRow(*cached);
                applyBillingConfigOf(*cached);
            } else {
                setCenterRow(offlinePlaceholder(*m_centerId));
            }
            // Must follow setCenterRow, which replaces the whole row and would wipe the frozen
            // values. An unset flag leaves the cached row's own status alone.
            if (cache.isCenterFrozen())
                setFrozen(true);
        }
        applyCachedRole();
    } catch (...) {
        const QString text = currentError();
        Console::print(QStringLiteral("⚠️ [CenterProvider] Cache load failed: ") + text);
        m_error = UserFacingError::current();
    }
    // Reached after a failed cache read too, so loading ends either way, with m_error giving the
    // reason.
    m_isLoading = false;
    m_isInitialized = true;
    // No role the server gave is known here: it is read once the backend can be reached.
    if (hasCenter() && !isRoleKnown())
        retryRoleReadLater();
    notifyListeners();
}

void CenterProvider::applyCachedRole()
{
    // The user of the live session comes first, and the last resolved one serves when there is no
    // session. Cached access is looked up by user and centre, so one user's role is not applied to
    // another.
    const std::optional<QString> userId = signedInUserId() ? signedInUserId() : m_lastUserId;
    CachedCenterAccess access;
    if (userId && hasCenter())
        access = LocalCacheService::instance().getCenterAccess(*userId, *m_centerId);
    // Unlike the role, the permissions are replaced even when the server has answered in this
    // session; _loadRoleAndPermissions saves its answers to the same cache entry. No entry means
    // an empty list.
    m_permissions = access.permissions.value_or(QStringList());
    // What the server answered in this session is newer than anything the cache holds.
    if (!m_roleAnswered)
        m_role = access.role.value_or(leastRole);
}

bool CenterProvider::isCachedRoleKnown() const
{
    const std::optional<QString> userId = signedInUserId() ? signedInUserId() : m_lastUserId;
    if (!userId)
        return false;
    LocalCacheService &cache = LocalCacheService::instance();
    // Looks for the centre in the order finishFromLocalCache uses, but leaves m_centerId
    // unchanged, so asking has no effect on a resolution still running.
    std::optional<QString> centerId = hasCenter() ? m_centerId : CenterScope::savedCenterId();
    if (!centerId || centerId->isEmpty())
        centerId = cache.getCenterId();
    // An entry that holds permissions but no role still counts as unknown.
    return centerId && !centerId->isEmpty() && cache.getCenterAccess(*userId, *centerId).role.has_value();
}

bool CenterProvider::isResolvingOnline() const
{
    // Both tests are needed: 0 means that nothing runs, and a number behind m_initGeneration
    // belongs to a run that clear or a newer resolution has outdated.
    return m_onlineGeneration != 0 && m_onlineGeneration == m_initGeneration;
}

void CenterProvider::applyBillingConfigOf(const QJsonObject &row)
{
    // A row without the key leaves the current settings in force, while a key whose value is not
    // an object is read as an empty object.
    if (row.contains(QStringLiteral("billing_config")))
        m_billingConfig = BillingConfig::fromJson(row.value(QStringLiteral("billing_config")).toObject());
}

// Reads the row, then the role and permissions, then the counts, since the later steps are of use
// only for a centre that exists. A failed read of the row ends in cached data and m_error or
// m_unresolvedReason, not in an exception for the caller.
QCoro::Task<> CenterProvider::loadCenterData()
{
    if (!hasCenter())
        co_return;
    const int generation = m_initGeneration;
    // Copied because clear can reset m_centerId while a request is under way.
    const QString centerId = *m_centerId;
    QPointer<CenterProvider> alive(this);
    auto isCurrent = [&] { return alive && generation == m_initGeneration; };

    m_isLoading = true;
    notifyListeners();
    LocalCacheService &cache = LocalCacheService::instance();
    try {
        // A freeze already known is shown before the request goes out, so the centre does not look
        // active while the answer is awaited.
        if (cache.isCenterFrozen())
            setFrozen(true);
        const auto row = co_await SupabaseClientManager::client()
                             .from(QStringLiteral("centers"))
                             .select(QStringLiteral("*"))
                             .eq(QStringLiteral("id"), centerId)
                             .timeout(timeLimitMs)
                             .maybeSingle();
        if (!isCurrent())
            co_return;
        // An id that matches no row is treated like a failed request: the throw leads to the
        // handler below, where the cached row and role can stand in.
        if (!row) {
            Console::print(QStringLiteral("⚠️ Center not found with id: ") + centerId);
            throw StateError(QStringLiteral("Center not found"));
        }
        // The order matters: the fresh row replaces the one shown, the cache receives it as the
        // server sent it, and only then is a freeze laid over the copy in m_centerData.
        setCenterRow(*row);
        cache.saveCenterData(*row);
        applyFreezeVerdictOf(*row);
        if (row->contains(QStringLiteral("billing_config"))) {
            applyBillingConfigOf(*row);
            Console::print(
                QStringLiteral("✅ Billing config loaded: ") + billingTypeLabel(m_billingConfig.billingType));
        }
        co_await _loadRoleAndPermissions();
        if (!isCurrent())
            co_return;
        // Not awaited: it checks the generation and handles its errors itself, so a slow answer
        // does not hold up the rest of the load.
        Async::start(loadUnreadNotificationsCount());
        // The inner try keeps failed counts from failing the whole load; the count values that
        // came with the row then stay in place.
        try {
            const CenterCounts counts = co_await readCounts(centerId, timeLimitMs);
            if (!isCurrent())
                co_return;
            storeCounts(counts);
            Console::print(QStringLiteral("✅ Live counts loaded: Students=")
                + QString::number(counts.students) + QStringLiteral(", Teachers=")
                + QString::number(counts.teachers));
        } catch (...) {
            if (!isCurrent())
                co_return;
            Console::print(QStringLiteral("⚠️ Failed to fetch live counts: ") + currentError());
        }
        m_error.reset();
        m_unresolvedReason.reset();
        Console::print(QStringLiteral("✅ Center data loaded: ") + centerName());
    } catch (...) {
        if (!isCurrent())
            co_return;
        const std::exception_ptr failure = std::current_exception();
        Console::print(QStringLiteral("❌ Error loading center data: ") + errorText(failure));
        const QString shown = UserFacingError::text(failure);
        m_error = shown;
        NetworkMonitor::instance().handleNetworkError(failure);
        // With a cached row the user sees older data and no error. Without one m_error stays, and
        // the same text can become the unresolved reason below.
        if (const std::optional<QJsonObject> cached = cache.getCenterData()) {
            setCenterRow(*cached);
            m_error.reset();
        }
        noteUnresolvedUnlessCached(shown);
        // The cached row may just have replaced the one shown, so a known freeze is laid over it
        // again.
        if (cache.isCenterFrozen())
            setFrozen(true);
        // The role was not asked: what the server last gave this user here stands in, else the
        // least role. A failure never raises it; one on the way leaves the role to be read again.
        applyCachedRole();
        if (isTransientFailure(failure))
            retryRoleReadLater();
    }
    m_isLoading = false;
    notifyListeners();
}

void CenterProvider::noteUnresolvedUnlessCached(const QString &reason)
{
    // Offline the banner says why, and the cached row (or the offline placeholder) stands in.
    if (!NetworkMonitor::instance().isOnline() || LocalCacheService::instance().getCenterData())
        return;
    Console::print(QStringLiteral("❌ [CenterProvider] The centre could not be resolved: ") + reason);
    m_unresolvedReason = reason;
    notifyListeners();
}

void CenterProvider::applyFreezeVerdictOf(const QJsonObject &row)
{
    // The row says what the sync engine's active check would: an approved centre that is inactive
    // is frozen, an active one is not. A frozen state the check set holds until a check finds the
    // centre active again, so a fresh row that does not say leaves the check's flag in force.
    LocalCacheService &cache = LocalCacheService::instance();
    if (const std::optional<bool> frozen = CenterStatus::frozenVerdictOf(row))
        cache.setCenterFrozen(*frozen);
    // A verdict of false needs no undoing here, because the caller has just put the fresh row in
    // place and no frozen values remain on it.
    if (cache.isCenterFrozen())
        setFrozen(true);
}

// Role and permissions are asked for in separate try blocks, so a failure of one does not keep the
// other from being read. Both outcomes are then saved as one cache entry.
QCoro::Task<> CenterProvider::_loadRoleAndPermissions()
{
    const std::optional<QString> userId = signedInUserId();
    if (!hasCenter() || !userId)
        co_return;
    const QString centerId = *m_centerId;
    const int generation = m_initGeneration;
    QPointer<CenterProvider> alive(this);
    auto isCurrent = [&] { return alive && generation == m_initGeneration; };
    LocalCacheService &cache = LocalCacheService::instance();

    // What the server answers is remembered per user and centre; when it cannot answer, the last
    // answer stands in, and without one the least role: a failure never grants more.
    try {
        const CachedCenterAccess known = cache.getCenterAccess(*userId, centerId);
        // Starts from the cached answers, so a part the server does not answer now is saved back
        // unchanged. If the role arrives and the permissions fail, the new role is stored beside
        // the old permissions.
        CachedCenterAccess resolved = known;
        const std::shared_ptr<SupabaseClient> client = SupabaseClientManager::sharedClient();
        const QJsonObject params = centerParameter(centerId);
        try {
            const QJsonValue role
                = co_await client->rpc(QStringLiteral("get_my_role"), params).timeout(timeLimitMs).execute();
            if (!isCurrent())
                co_return;
            // Three kinds of answer are told apart: text is a role, null or undefined means none
            // was given, and anything else throws into the handler below and is treated as a
            // failed read.
            if (role.isString()) {
                m_role = role.toString();
                m_roleAnswered = true;
                resolved.role = m_role;
                Console::print(QStringLiteral("🔐 Loaded User Role: ") + m_role);
            } else if (!role.isNull() && !role.isUndefined()) {
                throw FormatException(QStringLiteral("get_my_role did not answer with text"));
            } else if (!m_roleAnswered) {
                // The server gives this user no role here: the least role is its word.
                m_roleRefused = true;
            }
        } catch (...) {
            // Checked in the handler too, as a failure also arrives after a wait: an outdated run
            // must not put a previous user's cached role in place.
            if (!isCurrent())
                co_return;
            const std::exception_ptr failure = std::current_exception();
            Console::print(QStringLiteral("⚠️ Error loading role (fallback to last known role): ")
                + errorText(failure));
            // A role answered earlier in this session outlives a later failed read.
            if (!m_roleAnswered)
                m_role = known.role.value_or(leastRole);
            // A read that failed on the way is tried again; a refusal is the server's last word.
            if (isTransientFailure(failure))
                retryRoleReadLater();
            else if (!m_roleAnswered)
                m_roleRefused = true;
        }
        try {
            const QJsonValue permissions = co_await client->rpc(QStringLiteral("get_my_permissions"), params)
                                               .timeout(timeLimitMs)
                                               .execute();
            if (!isCurrent())
                co_return;
            // An empty list is an answer as well and takes all permissions away, while null leaves
            // m_permissions and the cached list as they are.
            if (permissions.isArray()) {
                m_permissions = textList(permissions.toArray());
                resolved.permissions = m_permissions;
                Console::print(QStringLiteral("🔐 Loaded ") + QString::number(m_permissions.size())
                    + QStringLiteral(" permissions"));
            } else if (!permissions.isNull() && !permissions.isUndefined()) {
                throw FormatException(QStringLiteral("get_my_permissions did not answer with a list"));
            }
        } catch (...) {
            if (!isCurrent())
                co_return;
            Console::print(QStringLiteral("⚠️ Error loading permissions: ") + currentError());
            m_permissions = known.permissions.value_or(QStringList());
        }
        cache.saveCenterAccess(*userId, centerId, resolved);
    } catch (...) {
        if (!isCurrent())
            co_return;
        Console::print(QStringLiteral("⚠️ Error loading role/permissions: ") + currentError());
        // Read again because the earlier copy went out of scope with the try block.
        const CachedCenterAccess known = cache.getCenterAccess(*userId, centerId);
        if (!m_roleAnswered)
            m_role = known.role.value_or(leastRole);
        m_permissions = known.permissions.value_or(QStringList());
    }
}

bool CenterProvider::isRoleKnown() const
{
    return m_roleAnswered || m_roleRefused || isCachedRoleKnown();
}

void CenterProvider::retryRoleReadLater()
{
    // The generation test also covers the loop's own reads: _loadRoleAndPermissions calls this
    // after a transient failure even when _retryRoleRead called it, and must not start a second
    // loop beside the first.
    if (m_roleAnswered || m_roleRefused || m_roleRetryGeneration == m_initGeneration)
        return;
    Async::start(_retryRoleRead(m_initGeneration));
}

QCoro::Task<> CenterProvider::_retryRoleRead(int generation)
{
    // Marked before the first wait, so that a call made in the meantime sees a loop running for
    // this generation.
    m_roleRetryGeneration = generation;
    QPointer<CenterProvider> alive(this);
    // Evaluated on each pass and once more after the wait, since a sign-out, a newer resolution or
    // an answer from another read can end the need for this loop while it sleeps.
    const auto isWanted = [&] {
        return alive && generation == m_initGeneration && !m_roleAnswered && !m_roleRefused && hasCenter()
            && signedInUserId();
    };
    qint64 waitMs = roleRetryFirstWaitMs;
    while (isWanted()) {
        Console::print(
            QStringLiteral("🔁 [CenterProvider] The role is read again in %1 s").arg(waitMs / 1000));
        // Ends with the provider too: a wait left behind would hold this work for ever.
        if (!co_await Async::delay(waitMs, this) || !isWanted())
            break;
        // The waits run 2, 4, 8 and 16 s, then stay at 30 s because 32 is cut to the longest. They
        // grow on passes skipped offline too, so this loop may notice a returning connection only
        // after up to 30 s.
        waitMs = std::min(waitMs * 2, roleRetryLongestWaitMs);
        // Offline the next wait comes first: the monitor's check says when the backend is back.
        if (!NetworkMonitor::instance().isOnline())
            continue;
        co_await _loadRoleAndPermissions();
        // isWanted would be the wrong test here: a successful read makes it false, and that is the
        // very result the listeners must hear of.
        if (alive && generation == m_initGeneration)
            notifyListeners();
    }
    // Clears only its own mark. If a newer resolution has started a loop meanwhile, the member
    // holds that generation and has to stay.
    if (alive && m_roleRetryGeneration == generation)
        m_roleRetryGeneration = 0;
}

// A failure is only printed: the earlier count stays and m_error is left alone, so the unread
// count cannot make a loaded centre look broken.
QCoro::Task<> CenterProvider::loadUnreadNotificationsCount()
{
    if (!hasCenter() || !signedInUserId())
        co_return;
    const int generation = m_initGeneration;
    QPointer<CenterProvider> alive(this);
    try {
        const QJsonValue count = co_await SupabaseClientManager::client()
                                     .rpc(QStringLiteral("get_unread_notifications_count"))
                                     .timeout(timeLimitMs)
                                     .execute();
        // Keeps a count requested for a user who has since signed out from reaching the next one.
        if (!alive || generation != m_initGeneration)
            co_return;
        const double number = count.toDouble(-1);
        // Rejects fractions: 3.5 becomes 3 as an integer, which differs from 3.5, while 3 passes.
        // The default of -1 is not stored, because a value that is not a number fails the isDouble
        // test.
        if (!count.isDouble() || number != double(qint64(number)))
            throw FormatException(
                QStringLiteral("get_unread_notifications_count did not answer with a whole number"));
        m_unreadNotificationsCount = int(number);
        notifyListeners();
    } catch (...) {
        if (!alive || generation != m_initGeneration)
            co_return;
        Console::print(QStringLiteral("⚠️ Error loading notification count: ") + currentError());
    }
}
