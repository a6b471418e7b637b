#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/sync/sync_notice.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_queue.h"
#include "core/sync/sync_table_registry.h"
#include "platform/change_notifier.h"

class AppDatabase;
class ClockTimer;
class SyncService;
struct AuthStateChange;

// One part of a synchronisation run (the queued operations, the push of unsynced rows, the pull of
// the server's rows), run in the order added. A stage fails by throwing; the run then ends failed.
// A stage runs inside the engine's run, whose status is syncing by then: it must not take that
// status as a reason to skip its work (isRunning() is what keeps two runs apart).
class SyncStage
{
public:
    virtual ~SyncStage() = default;
    virtual QCoro::Task<> run(SyncService &engine) = 0;
};

// What exists only on this device: local rows the backend has not taken and queued operations.
struct UnsyncedChanges
{
    int unsyncedRows = 0;
    int queuedOperations = 0;
    // False when the local rows could not be counted (a damaged database): how many changes would
    // be lost is unknown, never taken for none.
    bool isCountKnown = true;

    int total() const { return unsyncedRows + queuedOperations; }
    bool isEmpty() const { return isCountKnown && total() == 0; }
    // Whether a loss the user accepted (`accepted`: at most that many, or however many there
    // are when it was accepted without a count) covers losing these.
    bool isCoveredBy(const UnsyncedChanges &accepted) const;
};

// Why local data is about to be wiped: the user signs out (the changes are theirs and can still be
// pushed), or another user or centre signed in (the changes belong to the previous account).
enum class WipeCause {
    SignOut,
    NewUserOrCenter,
};

// The synchronisation engine: keeps the queue of changes the backend has not taken, decides when to
// synchronise (a sign-in, every 300 seconds while signed in, a reconnect that finds unsynced work, a
// queued change while online), checks before every run whether the centre is still active, and
// guards every wipe of local data so that no unsynced change is thrown away unasked. One per process.
class SyncService final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncService)
public:
    static constexpr qint64 periodMs = 300'000;
    // A failed run that left changes waiting is tried again after 5 seconds, then after twice as
    // long each time, 30 seconds at most, until a run succeeds.
    static constexpr qint64 firstRetryMs = 5'000;
    static constexpr qint64 longestRetryMs = 30'000;

    // Asked before a wipe when changes remain after the push: true lets the wipe go on (the changes
    // are lost), false keeps everything. The caller's dialog says how many changes would be lost.
    using WipeConfirmation = std::function<QCoro::Task<bool>(WipeCause cause, UnsyncedChanges remaining)>;

    explicit SyncService(AppDatabase &database, QObject *parent = nullptr);
    ~SyncService() override;

    // Counts the unsynced rows, then follows the connectivity monitor and the authentication events.
    QCoro::Task<> initialize();

    // One synchronisation run; never fails (a failure ends in status()).
    QCoro::Task<> syncAll();
    // Takes a change a repository could not send: queues it (kept across restarts) and starts a run
    // at once when online, signed in and no run is going.
    void addSyncOperation(SyncOperation operation);
    // The same for the changes of one batch (a session's marks): stored at once, one run started.
    void addSyncOperations(QList<SyncOperation> operations);
    // Drops every queued operation of one record (a record made and removed on this machine before
    // the backend saw it) and lowers the pending count by as many; gives how many went.
    int discardQueuedOperationsOf(const QString &tableName, const QString &recordId);
    // Takes back operations just added whose change failed after all (they could not be stored),
    // or whose change the backend has just taken: nothing sends them, and the pending count goes
    // down by as many of them as it counted.
    void withdrawOperations(const QStringList &operationIds);
    // Takes the operations of a change whose own send to the backend is under way. They are stored
    // at once, with the change, so that a kill before the backend answers leaves them to the next
    // start; until then no run sends them (nor the record's unsynced row) and they are not counted
    // as pending. The send ends them: withdrawOperations() once the backend took or refused the
    // change, releaseOperations() when it got no last word.
    void addOperationsUnderWay(QList<SyncOperation> operations);
    // The send of these operations got no last word from the backend: they wait for the sync as if
    // queued now (counted, and a run follows at once when online and signed in).
    void releaseOperations(const QStringList &operationIds);
    // Whether a send of the record is under way in this program (addOperationsUnderWay).
    bool isSendUnderWay(const QString &tableName, const QString &recordId) const;

    SyncStatus status() const { return m_status; }
    // Unsynced local rows found by the last count, plus one for each operation added since.
    int pendingChangesCount() const { return m_pendingChangesCount; }
    // A run is in progress (from its first step, before the centre check, to its end).
    bool isRunning() const { return m_isRunning; }
    const SyncQueue &queue() const { return m_queue; }
    SyncQueue &queue() { return m_queue; }
    AppDatabase &database() { return m_database; }
    // What each area told the engine about its tables at start-up; the stages run what it holds.
    const SyncTableRegistry &tables() const { return m_tables; }
    SyncTableRegistry &tables() { return m_tables; }
    bool isPeriodicSyncActive() const;

    // Keeps a notice for the user until a screen takes it, so none is lost while no screen shows.
    void tellUser(SyncNotice notice);
    // The notices not yet shown, oldest first; taking them empties the list.
    QList<SyncNotice> takeUserNotices();

    // While a hold is kept, a run pushes but does not pull. A sign-in keeps one until it has saved
    // the centre and wiped another centre's rows, so that the one run after it pulls the centre
    // once, rather than the run its sign-in event started reading everything in vain first.
    [[nodiscard]] std::shared_ptr<void> holdPulls();
    bool arePullsHeld() const { return m_pullHolds > 0; }
    // Pulls are numbered as they begin; a pull that read every kind notes its centre and number.
    int beginPull() { return ++m_pullsBegun; }
    int pullsBegun() const { return m_pullsBegun; }
    void notePulled(const QString &centerId, int pull);
    // Whether a pull that began after pull number `pull` read every kind of the centre.
    bool hasPulledSince(int pull, const QString &centerId) const;

    void addStage(std::shared_ptr<SyncStage> stage);
    const QList<std::shared_ptr<SyncStage>> &stages() const { return m_stages; }

    // The frozen/unfrozen broadcast of the centre check: true when the centre was found suspended,
    // false when found active (or in a state the frozen screen must not cover). Each value reaches
    // `listener` from the event loop, after the step that found it.
    QMetaObject::Connection onFreezeStateChanged(QObject *context, std::function<void(bool frozen)> listener);

    // The wipe guard. unsyncedChanges() counts what would be lost now; pushPendingChangesNow() runs
    // a synchronisation when there is something to push, online and signed in, and gives what
    // remains. confirmWipe() gives whether a wipe may go on: for a sign-out it pushes first; when
    // changes remain it asks the confirmation (none set: the wipe is refused). A loss the user has
    // just accepted is not asked again by the next call (the sign-out dialog, then the sign-out's
    // wipe). A caller that goes on with the wipe calls discardQueuedOperations() with it.
    UnsyncedChanges unsyncedChanges();
    QCoro::Task<UnsyncedChanges> pushPendingChangesNow();
    void setWipeConfirmation(WipeConfirmation confirmation);
    QCoro::Task<bool> confirmWipe(WipeCause cause);
    void discardQueuedOperations();

    // Stops listening and timing.
    void dispose();

signals:
    void freezeStateChanged(bool frozen);
    // A run ended (successfully or not).
    void runFinished();
    // tellUser() left a notice to take.
    void userNoticeWaiting();

private:
    void onAuthEvent(const AuthStateChange &change);
    void _onNetworkChanged();
    void startRunForQueuedChange();
    // Counts the operations as waiting, tells the listeners and the console, and starts a run for
    // them when online and signed in (or has the running one followed by another).
    void announceWaiting(const QList<SyncOperation> &operations);
    // After a run: another one at once when changes came in meanwhile, and one shortly after a
    // failed run that left changes waiting, sooner than the periodic run.
    void followUpRun();
    // A run after the next delay: 5 seconds, then twice as long each time, 30 seconds at most.
    void scheduleRetry();
    void onRetryTick();
    QCoro::Task<> reactToReconnect();
    void _startPeriodicSync();
    void _stopPeriodicSync();
    void onPeriodicTick();
    QCoro::Task<> _checkCenterActive();
    void _countPendingChanges();
    int countUnsyncedRows();

    AppDatabase &m_database;
    SyncQueue m_queue;
    SyncTableRegistry m_tables;
    SyncStatus m_status = SyncStatus::Idle;
    int m_pendingChangesCount = 0;
    bool m_isRunning = false;
    int m_pullHolds = 0;
    int m_pullsBegun = 0;
    // The centre and number of the last pull that read every kind.
    std::optional<std::pair<QString, int>> m_lastWholePull;
    QList<std::shared_ptr<SyncStage>> m_stages;
    std::unique_ptr<QObject> m_authContext;
    QMetaObject::Connection m_networkConnection;
    std::unique_ptr<ClockTimer> m_periodicTimer;
    // A failed run that left changes waiting is tried again after this long, longer each time.
    std::unique_ptr<ClockTimer> m_retryTimer;
    qint64 m_retryDelayMs = 0;
    // Changes came in while a run was going: it may have read the queue before them.
    bool m_runAgain = false;
    // Operations whose own send is under way (addOperationsUnderWay).
    QSet<QString> m_underWay;
    WipeConfirmation m_wipeConfirmation;
    std::optional<UnsyncedChanges> m_acceptedLoss;
    bool m_isDisposed = false;
    QList<SyncNotice> m_userNotices;
};
