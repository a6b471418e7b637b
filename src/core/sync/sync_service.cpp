#include "core/sync/sync_service.h"

#include <QCoroSignal>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/offline/center_status.h"
#include "core/offline/local_cache_service.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/providers/saved_identity_keys.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/auth_types.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/supabase_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

using BackendRequests::currentError;

namespace {

// The centre check is one request; a run waits for it, so it must not wait forever.
constexpr qint64 centerCheckTimeLimitMs = 30'000;

bool isSignedIn()
{
    return SupabaseClientManager::currentUser().has_value();
}

// The data this machine holds was saved for another account than the session's: the start-up's
// check of the saved account wipes it before anything of this account is pulled.
bool holdsAnotherAccountsData(const AuthSession &session)
{
    const std::optional<QString> savedUserId
        = KeyValueStore::instance().getString(SavedIdentityKeys::currentUserId);
    return savedUserId && *savedUserId != session.user.id;
}

} // namespace

SyncService::SyncService(AppDatabase &database, QObject *parent)
    : ChangeNotifier(parent)
    , m_database(database)
    , m_queue(database)
    , m_periodicTimer(std::make_unique<ClockTimer>())
    , m_retryTimer(std::make_unique<ClockTimer>())
{
    connect(m_periodicTimer.get(), &ClockTimer::timeout, this, &SyncService::onPeriodicTick);
    connect(m_retryTimer.get(), &ClockTimer::timeout, this, &SyncService::onRetryTick);
}

SyncService::~SyncService()
{
    dispose();
}

QCoro::Task<> SyncService::initialize()
{
    _countPendingChanges();
    m_networkConnection = connect(
        &NetworkMonitor::instance(), &NetworkMonitor::changed, this, &SyncService::_onNetworkChanged);
    m_authContext = std::make_unique<QObject>();
    if (SupabaseClientManager::isInitialized()) {
        SupabaseClientManager::auth().onAuthStateChange(
            m_authContext.get(), [this](const AuthStateChange &change) { onAuthEvent(change); });
    }
    co_return;
}

void SyncService::onAuthEvent(const AuthStateChange &change)
{
    // A session restored at start-up is a sign-in as far as synchronising goes: changes left from
    // the last run go out now, and the timer runs for the whole session.
    const bool sessionBegan = change.session
        && (change.event == AuthChangeEvent::SignedIn || change.event == AuthChangeEvent::InitialSession);
    if (sessionBegan) {
        // Neither the other account's changes nor its centre's rows are this session's to sync.
        if (change.event == AuthChangeEvent::InitialSession && holdsAnotherAccountsData(*change.session))
            Console::print(QStringLiteral("⏸️ The restored session is another account's: no run before "
                                          "this machine is wiped for it"));
        else
            Async::start(syncAll());
        _startPeriodicSync();
    } else if (change.event == AuthChangeEvent::SignedOut) {
        _stopPeriodicSync();
        m_retryTimer->stop();
        m_retryDelayMs = 0;
    }
}

void SyncService::_startPeriodicSync()
{
    m_periodicTimer->start(periodMs, true);
}

void SyncService::_stopPeriodicSync()
{
    m_periodicTimer->stop();
}

bool SyncService::isPeriodicSyncActive() const
{
    return m_periodicTimer && m_periodicTimer->isActive();
}

void SyncService::onPeriodicTick()
{
    if (isSignedIn() && !m_isRunning)
        Async::start(syncAll());
}

void SyncService::_onNetworkChanged()
{
    if (!NetworkMonitor::instance().isOnline() || !isSignedIn())
        return;
    // A run going now may have met the backend while it could not be reached: one follows it.
    if (m_isRunning) {
        m_runAgain = true;
        return;
    }
    Async::start(reactToReconnect());
}

QCoro::Task<> SyncService::reactToReconnect()
{
    Console::print(QStringLiteral(
        "📶 [Global Sync Listener] Reconnected to Internet! Scanning local DB for unsynced changes..."));
    _countPendingChanges();
    const int queued = m_queue.pendingCount();
    if (m_pendingChangesCount <= 0 && queued == 0) {
        Console::print(
            QStringLiteral("ℹ️ [Global Sync Listener] No unsynced changes found upon reconnect."));
        co_return;
    }
    Console::print(QStringLiteral("🚀 [Global Sync Listener] Detected ")
        + QString::number(m_pendingChangesCount) + QStringLiteral(" unsynced records & ")
        + QString::number(queued) + QStringLiteral(" queued operations! Triggering automatic sync..."));
    co_await syncAll();
}

void SyncService::addSyncOperation(SyncOperation operation)
{
    addSyncOperations({ std::move(operation) });
}

void SyncService::addSyncOperations(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        return;
    const QList<SyncOperation> added = operations;
    m_queue.addOperations(std::move(operations));
    announceWaiting(added);
}

void SyncService::addOperationsUnderWay(QList<SyncOperation> operations)
{
    if (operations.isEmpty())
        return;
    for (SyncOperation &operation : operations) {
        // In progress while its own send waits: a run passes it by. The stored row reads as pending
        // at the next start.
        operation.status = SyncOperationStatus::InProgress;
        m_underWay.insert(operation.id);
    }
    m_queue.addOperations(std::move(operations));
}

void SyncService::releaseOperations(const QStringList &operationIds)
{
    QSet<QString> releasing;
    for (const QString &id : operationIds) {
        if (m_underWay.remove(id))
            releasing.insert(id);
    }
    QList<SyncOperation> released;
    for (const SyncOperation &operation : m_queue.operations()) {
        if (releasing.contains(operation.id))
            released.append(operation.copyWith(SyncOperationStatus::Pending));
    }
    if (released.isEmpty())
        return;
    m_queue.updateOperations(released);
    announceWaiting(released);
}

void SyncService::announceWaiting(const QList<SyncOperation> &operations)
{
    QStringList lines;
    for (const SyncOperation &operation : operations) {
        ++m_pendingChangesCount;
        lines.append(QStringLiteral("📦 [Global Sync Listener] Operation added (") + nameOf(operation.type)
            + QStringLiteral(" -> ") + operation.tableName + QStringLiteral("). Pending count: ")
            + QString::number(m_pendingChangesCount));
    }
    notifyListeners();
    for (const QString &line : std::as_const(lines))
        Console::print(line);
    if (!NetworkMonitor::instance().isOnline())
        return;
    if (m_isRunning) {
        // The run going may have read the queue before these: one follows it.
        m_runAgain = true;
        return;
    }
    if (m_database.isInTransaction()) {
        // Queued with a local change whose transaction is still open: the run starts once it ended.
        QTimer::singleShot(0, this, [this] { startRunForQueuedChange(); });
        return;
    }
    startRunForQueuedChange();
}

bool SyncService::isSendUnderWay(const QString &tableName, const QString &recordId) const
{
    if (m_underWay.isEmpty())
        return false;
    return std::any_of(
        m_queue.operations().cbegin(), m_queue.operations().cend(), [&](const SyncOperation &operation) {
            return operation.tableName == tableName && operation.recordId == recordId
                && m_underWay.contains(operation.id);
        });
}

void SyncService::startRunForQueuedChange()
{
    if (NetworkMonitor::instance().isOnline() && isSignedIn() && !m_isRunning) {
        Console::print(QStringLiteral(
            "🌐 [Global Sync Listener] Online state confirmed! Executing synchronization immediately..."));
        Async::start(syncAll());
    }
}

void SyncService::tellUser(SyncNotice notice)
{
    Console::print(QStringLiteral("⚠️ [SyncService] ") + notice.english);
    m_userNotices.append(std::move(notice));
    emit userNoticeWaiting();
}

QList<SyncNotice> SyncService::takeUserNotices()
{
    return std::exchange(m_userNotices, {});
}

int SyncService::discardQueuedOperationsOf(const QString &tableName, const QString &recordId)
{
    QStringList ids;
    for (const SyncOperation &operation : m_queue.operations()) {
        if (operation.tableName == tableName && operation.recordId == recordId)
            ids.append(operation.id);
    }
    if (ids.isEmpty())
        return 0;
    withdrawOperations(ids);
    Console::print(
        QStringLiteral("🗑️ [Global Sync Listener] Dropped %1 queued operation(s) of ").arg(ids.size())
        + tableName + QStringLiteral(" (") + recordId + QStringLiteral("). Pending count: ")
        + QString::number(m_pendingChangesCount));
    return int(ids.size());
}

void SyncService::withdrawOperations(const QStringList &operationIds)
{
    QSet<QString> queued;
    for (const SyncOperation &operation : m_queue.operations())
        queued.insert(operation.id);
    QStringList going;
    int counted = 0;
    for (const QString &id : operationIds) {
        // One under way was never counted as pending.
        const bool wasCounted = !m_underWay.remove(id);
        if (!queued.contains(id))
            continue;
        going.append(id);
        if (wasCounted)
            ++counted;
    }
    m_queue.removeOperations(going);
    // Operations that were under way were never shown as waiting: their end changes nothing shown.
    if (counted == 0)
        return;
    m_pendingChangesCount = std::max(0, m_pendingChangesCount - counted);
    notifyListeners();
}

std::shared_ptr<void> SyncService::holdPulls()
{
    ++m_pullHolds;
    return std::shared_ptr<void>(nullptr, [engine = QPointer<SyncService>(this)](void *) {
        if (engine)
            --engine->m_pullHolds;
    });
}

void SyncService::notePulled(const QString &centerId, int pull)
{
    if (!m_lastWholePull || m_lastWholePull->second < pull)
        m_lastWholePull = std::pair(centerId, pull);
}

bool SyncService::hasPulledSince(int pull, const QString &centerId) const
{
    return m_lastWholePull && m_lastWholePull->second > pull && m_lastWholePull->first == centerId;
}

void SyncService::addStage(std::shared_ptr<SyncStage> stage)
{
    m_stages.append(std::move(stage));
}

QCoro::Task<> SyncService::syncAll()
{
    if (m_isRunning) {
        Console::print(QStringLiteral("⚠️ Sync already in progress, skipping..."));
        co_return;
    }
    if (!isSignedIn()) {
        Console::print(QStringLiteral("⚠️ Cannot sync: User not logged in"));
        co_return;
    }
    // Marked before the centre check: a second request that arrives while the check waits must not
    // start a second run beside this one.
    m_isRunning = true;
    m_runAgain = false;
    m_retryTimer->stop();
    QPointer<SyncService> alive(this);

    co_await _checkCenterActive();
    if (!alive)
        co_return;

    Console::print(QStringLiteral("🔄 Starting sync..."));
    m_status = SyncStatus::Syncing;
    notifyListeners();

    std::exception_ptr failure;
    try {
        const QList<std::shared_ptr<SyncStage>> stages = m_stages;
        for (const std::shared_ptr<SyncStage> &stage : stages) {
            co_await stage->run(*this);
            if (!alive)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (!failure) {
        // A count that fails leaves what is still unsynced unknown: that is no successful run.
        try {
            m_pendingChangesCount = countUnsyncedRows();
        } catch (...) {
            failure = std::current_exception();
            Console::print(QStringLiteral("Error counting pending changes: ") + errorText(failure));
        }
    }
    // What is still queued would not survive a restart: no run can call that a success.
    if (!failure && m_queue.saveFailure())
        failure = std::make_exception_ptr(std::runtime_error(
            (QStringLiteral("The queue of unsent changes could not be saved: ") + *m_queue.saveFailure())
                .toStdString()));
    if (!failure) {
        m_status = SyncStatus::Success;
        Console::print(QStringLiteral("✅ Sync completed successfully"));
    } else {
        Console::print(QStringLiteral("❌ Sync failed: ") + errorText(failure));
        Console::print(QStringLiteral("Stack: "));
        m_status = SyncStatus::Failed;
    }
    m_isRunning = false;
    if (m_status == SyncStatus::Success)
        m_retryDelayMs = 0;
    notifyListeners();
    emit runFinished();
    if (alive)
        followUpRun();
}

void SyncService::followUpRun()
{
    if (m_isDisposed || m_isRunning || !isSignedIn())
        return;
    if (std::exchange(m_runAgain, false) && NetworkMonitor::instance().isOnline()) {
        // From the event loop: the run that just ended is still unwinding.
        QTimer::singleShot(0, this, [this] {
            if (!m_isRunning && isSignedIn())
                Async::start(syncAll());
        });
        return;
    }
    if (m_status != SyncStatus::Failed || unsyncedChanges().isEmpty())
        return;
    scheduleRetry();
}

void SyncService::scheduleRetry()
{
    m_retryDelayMs = m_retryDelayMs == 0 ? firstRetryMs : std::min(m_retryDelayMs * 2, longestRetryMs);
    Console::print(QStringLiteral("🔁 [SyncService] Changes still wait: trying again in %1 s")
                       .arg(m_retryDelayMs / 1000));
    m_retryTimer->start(m_retryDelayMs, false);
}

void SyncService::onRetryTick()
{
    if (!m_isDisposed && isSignedIn() && !m_isRunning)
        Async::start(syncAll());
}

QCoro::Task<> SyncService::_checkCenterActive()
{
    QPointer<SyncService> alive(this);
    try {
        const std::optional<QString> centerId = CenterScope::currentCenterId();
        if (!centerId)
            co_return;
        const std::optional<QJsonObject> row = co_await SupabaseClientManager::client()
                                                   .from(QStringLiteral("centers"))
                                                   .select(QStringLiteral("is_active,approval_status"))
                                                   .eq(QStringLiteral("id"), *centerId)
                                                   .timeout(centerCheckTimeLimitMs)
                                                   .maybeSingle();
        if (!alive || !row)
            co_return;
        // Only an approved centre can be frozen. A pending centre is inactive until it is approved
        // and must keep its own screen; a rejected or terminated one must never pass as active.
        const std::optional<bool> verdict = CenterStatus::frozenVerdictOf(*row);
        if (!verdict)
            co_return;
        const bool frozen = *verdict;
        if (frozen)
            Console::print(QStringLiteral("🚫 [Kill Switch] Center is suspended! Freezing app..."));
        LocalCacheService::instance().setCenterFrozen(frozen);
        emit freezeStateChanged(frozen);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ Error checking center status: ") + currentError());
    }
}

int SyncService::countUnsyncedRows()
{
    return int(m_database.students().count(Students::isSynced.equals(false))
        + m_database.subjects().count(Subjects::isSynced.equals(false))
        + m_database.rooms().count(Rooms::isSynced.equals(false))
        + m_database.sessions().count(Sessions::isSynced.equals(false))
        + m_database.groups().count(Groups::isSynced.equals(false))
        + m_database.payments().count(Payments::isSynced.equals(false))
        + m_database.attendance().count(Attendance::isSynced.equals(false)));
}

void SyncService::_countPendingChanges()
{
    try {
        m_pendingChangesCount = countUnsyncedRows();
        notifyListeners();
    } catch (...) {
        Console::print(QStringLiteral("Error counting pending changes: ") + currentError());
    }
}

bool UnsyncedChanges::isCoveredBy(const UnsyncedChanges &accepted) const
{
    // Consent given without a count covers whatever there is; an unknown loss needs such consent.
    if (!accepted.isCountKnown)
        return true;
    return isCountKnown && total() <= accepted.total();
}

UnsyncedChanges SyncService::unsyncedChanges()
{
    UnsyncedChanges changes;
    try {
        changes.unsyncedRows = countUnsyncedRows();
    } catch (...) {
        // An unreadable database must not pass for an empty one: the count is unknown.
        Console::print(QStringLiteral("Error counting pending changes: ") + currentError());
        changes.isCountKnown = false;
    }
    changes.queuedOperations = m_queue.pendingCount();
    return changes;
}

QCoro::Task<UnsyncedChanges> SyncService::pushPendingChangesNow()
{
    QPointer<SyncService> alive(this);
    if (!unsyncedChanges().isEmpty() && NetworkMonitor::instance().isOnline() && isSignedIn()) {
        // A run already going may have read the rows before the latest change: wait for it, then
        // run once more.
        while (m_isRunning) {
            co_await qCoro(this, &SyncService::runFinished);
            if (!alive)
                co_return UnsyncedChanges {};
        }
        co_await syncAll();
        if (!alive)
            co_return UnsyncedChanges {};
    }
    co_return unsyncedChanges();
}

void SyncService::setWipeConfirmation(WipeConfirmation confirmation)
{
    m_wipeConfirmation = std::move(confirmation);
}

QCoro::Task<bool> SyncService::confirmWipe(WipeCause cause)
{
    QPointer<SyncService> alive(this);
    // Only the account that made the changes may send them; after another user signed in, they
    // would go into the wrong centre.
    const UnsyncedChanges remaining
        = cause == WipeCause::SignOut ? co_await pushPendingChangesNow() : unsyncedChanges();
    if (!alive)
        co_return false;
    // The user has just agreed to lose these (the sign-out dialog, then the sign-out's own wipe):
    // asked once, not twice.
    const std::optional<UnsyncedChanges> accepted = std::exchange(m_acceptedLoss, std::nullopt);
    if (remaining.isEmpty())
        co_return true;
    if (accepted && remaining.isCoveredBy(*accepted))
        co_return true;
    Console::print(remaining.isCountKnown
            ? QStringLiteral("⚠️ [SyncService] ") + QString::number(remaining.total())
                + QStringLiteral(" unsynced changes would be lost by this wipe")
            : QStringLiteral("⚠️ [SyncService] Unsynced changes could not be counted; "
                             "this wipe may lose some"));
    if (!m_wipeConfirmation)
        co_return false;
    const bool confirmed = co_await m_wipeConfirmation(cause, remaining);
    if (!alive)
        co_return false;
    if (confirmed)
        m_acceptedLoss = remaining;
    co_return confirmed;
}

void SyncService::discardQueuedOperations()
{
    m_acceptedLoss.reset();
    m_queue.clear();
    m_underWay.clear();
    _countPendingChanges();
}

QMetaObject::Connection SyncService::onFreezeStateChanged(
    QObject *context, std::function<void(bool)> listener)
{
    // Queued: a value reaches the listeners after the step that found it, never inside it.
    return connect(
        this, &SyncService::freezeStateChanged, context, std::move(listener), Qt::QueuedConnection);
}

void SyncService::dispose()
{
    if (m_isDisposed)
        return;
    m_isDisposed = true;
    disconnect(m_networkConnection);
    m_authContext.reset();
    _stopPeriodicSync();
    m_retryTimer->stop();
}
