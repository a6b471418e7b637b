/*
 * Keeps a state that mirrors the billing configuration held by the centre context, and turns each
 * choice in the settings into a change set with one field that goes through store(). The update
 * methods emit no state themselves: a new value reaches the state when the context signals a
 * change and follow() reads it again. The billing type is compared with the current value first
 * and its save result is read; the other updates drop the result.
 */
#include "features/settings/bloc/billing_policy_cubit.h"

#include <QPointer>

#include <algorithm>

#include "core/providers/center_provider.h"

BillingPolicyCubit::BillingPolicyCubit(CenterProvider &center, QObject *parent)
    : Cubit(BillingPolicyState { center.billingConfig(), center.isLoading() }, parent)
    , m_center(center)
{
    connect(&center, &CenterProvider::changed, this, &BillingPolicyCubit::follow);
}

void BillingPolicyCubit::follow()
{
    emitState({ m_center.billingConfig(), m_center.isLoading() });
}

QList<qint64> BillingPolicyCubit::choicesWith(const QList<qint64> &offered, qint64 stored)
{
    QList<qint64> choices = offered;
    // With 4, 6, 8, 10, 12 offered and 7 stored, the result is 4, 6, 7, 8, 10, 12. With 8 stored
    // the offered list comes back unchanged, without a duplicate.
    if (!choices.contains(stored)) {
        choices.append(stored);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

bool BillingPolicyCubit::changesType(BillingType type) const
{
    return m_center.billingConfig().billingType != type;
}

QCoro::Task<bool> BillingPolicyCubit::store(BillingConfig::Changes changes)
{
    // A refusal gives false, just as an unsuccessful save does, so callers can't tell the two
    // apart.
    if (m_center.isLoading())
        co_return false;
    const BillingConfig copy = m_center.billingConfig().copyWith(changes);
    QCoro::Task<bool> saving = m_center.updateBillingConfig(copy);
    co_return co_await std::move(saving);
}

QCoro::Task<> BillingPolicyCubit::_updateBillingType(BillingType type)
{
    if (!changesType(type))
        co_return;
    // Lives in the coroutine's own frame, so it can still be asked after the wait, when this
    // object may be gone.
    QPointer<BillingPolicyCubit> alive(this);
    BillingConfig::Changes changes;
    changes.billingType = type;
    QCoro::Task<bool> storing = store(changes);
    const bool stored = co_await std::move(storing);
    if (alive && stored)
        emit typeChanged(
            QStringLiteral("تم تغيير نظام الدفع إلى: ") + BillingConfig::billingTypeArabic(type));
}

QCoro::Task<> BillingPolicyCubit::_updateMonthlyMode(MonthlyPaymentMode mode)
{
    BillingConfig::Changes changes;
    changes.monthlyPaymentMode = mode;
    QCoro::Task<bool> storing = store(changes);
    co_await std::move(storing);
}

QCoro::Task<> BillingPolicyCubit::_updateSessionsPerCycle(qint64 sessions)
{
    BillingConfig::Changes changes;
    changes.sessionsPerCycle = sessions;
    QCoro::Task<bool> storing = store(changes);
    co_await std::move(storing);
}

QCoro::Task<> BillingPolicyCubit::_updateGraceSessions(qint64 sessions)
{
    BillingConfig::Changes changes;
    changes.graceSessions = sessions;
    QCoro::Task<bool> storing = store(changes);
    co_await std::move(storing);
}

QCoro::Task<> BillingPolicyCubit::_updateMaxDebtSessions(qint64 sessions)
{
    BillingConfig::Changes changes;
    changes.maxDebtSessions = sessions;
    QCoro::Task<bool> storing = store(changes);
    co_await std::move(storing);
}
