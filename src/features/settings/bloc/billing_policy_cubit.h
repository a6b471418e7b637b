#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "core/providers/billing_config.h"
#include "platform/bloc.h"

class CenterProvider;

// The centre's billing policy as the settings show it, and whether a save of it is under way.
struct BillingPolicyState
{
    BillingConfig config;
    // While the centre context saves or reloads, no further change can be made: it would copy
    // the configuration from before the running save and write its old value back.
    bool isSaving = false;
};

// Changes of the centre's billing policy: each one copies the configuration the centre context
// holds, replaces one value and stores the copy through the context. Only a change of the billing
// type is told to the user, and only once it is stored.
class BillingPolicyCubit final : public Cubit<BillingPolicyState>
{
    Q_OBJECT
public:
    static inline const QList<qint64> offeredSessionsPerCycle { 4, 6, 8, 10, 12 };
    static inline const QList<qint64> offeredGraceSessions { 1, 2, 3, 4, 5 };
    static inline const QList<qint64> offeredMaxDebtSessions { 2, 3, 4, 5, 6, 8, 10 };

    // The context outlives the holder (the root's).
    explicit BillingPolicyCubit(CenterProvider &center, QObject *parent = nullptr);

    // The offered values with `stored` among them in order, so a stored value that is not offered
    // is shown as itself rather than as another value.
    static QList<qint64> choicesWith(const QList<qint64> &offered, qint64 stored);

    // Whether choosing `type` changes anything (and so needs the user's word first).
    bool changesType(BillingType type) const;
    QCoro::Task<> _updateBillingType(BillingType type);
    QCoro::Task<> _updateMonthlyMode(MonthlyPaymentMode mode);
    QCoro::Task<> _updateSessionsPerCycle(qint64 sessions);
    QCoro::Task<> _updateGraceSessions(qint64 sessions);
    QCoro::Task<> _updateMaxDebtSessions(qint64 sessions);

signals:
    // The billing type was changed and stored.
    void typeChanged(const QString &message);

private:
    void follow();
    // Stores the context's configuration with `changes`; refused while a save runs.
    QCoro::Task<bool> store(BillingConfig::Changes changes);

    CenterProvider &m_center;
};
