#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/providers/billing_config.h"
#include "platform/change_notifier.h"

struct AuthStateChange;

// The centre context every screen reads: which centre the signed-in user works in, its row, the
// user's role and permissions there, the billing settings, the unread notifications count and the
// centre's approval status. Resolved online with time limits, from the local cache when offline or
// when the backend fails; it follows sign-in and sign-out and the sync engine's frozen broadcast.
class CenterProvider final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CenterProvider)
public:
    // Every backend request, and the online resolution as a whole.
    static constexpr qint64 requestTimeLimitMs = 30'000;
    // The role given when no role was ever resolved online for this user and centre: the one with
    // the fewest rights, never more than the server would grant.
    static const QString leastRole;
    static const QString offlineCenterName;

    explicit CenterProvider(QObject *parent = nullptr);
    ~CenterProvider() override;

    std::optional<QString> centerId() const { return m_centerId; }
    std::optional<QJsonObject> centerData() const { return m_centerData; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> error() const { return m_error; }
    // Why the centre could not be resolved although the backend was reached (it answered with an
    // error or with something that is not an answer) and nothing is cached for it: the context
    // then holds no usable centre, and the screens must say so rather than pass for a working
    // session. None once a resolution or a load succeeds. Unreachability is not such a reason: the
    // connectivity monitor turns offline and the cache stands in.
    std::optional<QString> unresolvedReason() const { return m_unresolvedReason; }
    bool isInitialized() const { return m_isInitialized; }
    const BillingConfig &billingConfig() const { return m_billingConfig; }
    std::optional<QString> lastUserId() const { return m_lastUserId; }
    int initGeneration() const { return m_initGeneration; }
    int unreadNotificationsCount() const { return m_unreadNotificationsCount; }
    QStringList permissions() const { return m_permissions; }
    QString role() const { return m_role; }
    // Whether role() is the server's word for this user and centre: answered in this session,
    // refused by the server (the least role stands), or kept here from an earlier answer. While
    // it is not, role() is only the least role standing in, and the shell says the account is
    // still loading; a read that failed on the way is tried again until it is.
    bool isRoleKnown() const;
    // Between two reads of a role that failed on the way: the first wait, doubled each time up to
    // the longest.
    static constexpr qint64 roleRetryFirstWaitMs = 2'000;
    static constexpr qint64 roleRetryLongestWaitMs = 30'000;

    // Row accessors; a missing row or key gives the default.
    QString centerName() const;
    QString centerEmail() const;
    QString centerPhone() const;
    QString centerAddress() const;
    QString licenseNumber() const;
    QString freezeReason() const;
    // When the centre was frozen, as the row gives it (text or any other value written out); a
    // null QString when the row holds none.
    QString frozenAt() const;
    QString rejectionReason() const;
    // "approved", "pending", "rejected", "frozen" or "terminated".
    QString approvalStatus() const;
    QString centerType() const;
    bool isIndependentTeacher() const;
    bool isManager() const;
    bool hasCenter() const;

    int studentCount() const;
    int teacherCount() const;
    int courseCount() const;
    int groupCount() const;
    bool primaryStageEnabled() const;
    bool prepStageEnabled() const;
    bool secondaryStageEnabled() const;
    // The grade names of the enabled stages, primary first; all twelve when none is enabled.
    QStringList availableGrades() const;

    // Follows sign-in, sign-out and the frozen broadcast (once), then resolves the centre unless
    // one is already resolved.
    QCoro::Task<> initialize();
    // Ends the resolution from the local cache. Reasons: "offline", "online_timeout",
    // "online_error", "init_exception", "loading_failsafe". A resolution still running online is
    // not dropped: its answer replaces the cached one when it arrives.
    QCoro::Task<> finishFromLocalCache(QString reason);
    // The centre row, billing settings, role, permissions, unread count and live counts.
    QCoro::Task<> loadCenterData();
    QCoro::Task<> refresh();
    // Forgets the centre and resolves it again.
    QCoro::Task<> reinitialize();
    // Forgets the centre and the user (role, permissions, unread count); work still running for
    // them is dropped, and the next sign-in, even of the same user, resolves the centre afresh.
    void clear();
    void setFrozen(bool frozen);
    QCoro::Task<> loadUnreadNotificationsCount();
    void dispose();

    QCoro::Task<> refreshCounts();
    // Each gives true on success; on failure false, with the reason in error().
    QCoro::Task<bool> updateCenterInfo(
        QString address, QString email, QString licenseNumber, QString name, QString phone);
    QCoro::Task<bool> updateBillingConfig(BillingConfig config);
    QCoro::Task<bool> updateEnabledStages(bool primary, bool preparatory, bool secondary);
    void updateUnreadCount(int count);

private:
    // The live counts of the centre's rows, read in one place for the load and the refresh.
    struct CenterCounts
    {
        qint64 students = 0;
        qint64 teachers = 0;
        qint64 courses = 0;
        qint64 groups = 0;
    };
    // One change of the centre's row: refused without a centre and, with `offlineRefusal`,
    // offline; the row is updated with `values` (none: already changed another way), then the
    // context reloads it from the backend.
    struct CenterRowChange
    {
        std::optional<QJsonObject> values;
        std::optional<QString> offlineRefusal;
        // Held until the reload replaces it with the stored row's.
        std::optional<BillingConfig> billingConfig;
        QString doneLine;
        QString failurePrefix;
    };

    // The Arabic name of a billing type, as the console lines print it.
    static QString billingTypeLabel(BillingType type);
    void onAuthEvent(const AuthStateChange &change);
    void attachFreezeListener();
    QCoro::Task<> runInitialize();
    QCoro::Task<> _initializeFromNetwork(int generation);
    QCoro::Task<> _loadRoleAndPermissions();
    // Reads the role and permissions again, with growing waits, until the role is known or the
    // resolution of `generation` is no longer the current one. One runs at a time.
    QCoro::Task<> _retryRoleRead(int generation);
    // Starts _retryRoleRead unless one runs or the role is known.
    void retryRoleReadLater();
    // `timeLimitMs` 0: no limit.
    static QCoro::Task<CenterCounts> readCounts(QString centerId, qint64 timeLimitMs);
    void storeCounts(const CenterCounts &counts);
    QCoro::Task<bool> changeCenterRow(CenterRowChange change);
    void setCenterRow(QJsonObject row);
    void applyCachedRole();
    // Whether the local cache holds a role the server gave the signed-in user at the centre being
    // resolved (the saved one while the look-ups still run).
    bool isCachedRoleKnown() const;
    // An online resolution of the current generation is running.
    bool isResolvingOnline() const;
    void forgetUser();
    // Applies the frozen state that a freshly read centre row shows (see loadCenterData).
    void applyFreezeVerdictOf(const QJsonObject &row);
    // After a failed resolution or load: unless the backend was unreachable or a cached row stands
    // in, the centre is unresolved for `reason`.
    void noteUnresolvedUnlessCached(const QString &reason);
    void applyBillingConfigOf(const QJsonObject &row);
    std::optional<QString> signedInUserId() const;

    std::optional<QString> m_centerId;
    std::optional<QJsonObject> m_centerData;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_unresolvedReason;
    bool m_isInitialized = false;
    BillingConfig m_billingConfig;
    std::unique_ptr<QObject> m_authSubscription;
    QMetaObject::Connection m_freezeSubscription;
    bool m_hasFreezeSubscription = false;
    std::optional<QString> m_lastUserId;
    int m_initGeneration = 0;
    int m_unreadNotificationsCount = 0;
    QStringList m_permissions;
    // Until the server has answered for this user and centre, the least role: nothing
    // role-gated shows before a role is resolved.
    QString m_role = leastRole;
    // `m_role` is the server's answer for this user and centre, given in this session: nothing the
    // cache holds replaces it.
    bool m_roleAnswered = false;
    // The server refused to say (or said none): the least role is its word, and no read is retried.
    bool m_roleRefused = false;
    // The generation whose role read is being retried; 0 when none is.
    int m_roleRetryGeneration = 0;
    // The generation whose online resolution is running; 0 when none is.
    int m_onlineGeneration = 0;
    // The approval status the centre's row holds, so that lifting a freeze restores it.
    std::optional<QString> m_rowApprovalStatus;
};
