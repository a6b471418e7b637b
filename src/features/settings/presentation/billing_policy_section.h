#pragma once

#include <QList>
#include <QWidget>

#include <utility>

#include "features/settings/bloc/billing_policy_cubit.h"
#include "shared/widgets/redraw_focus.h"

class BillingTypeChip;
class QComboBox;
class QVBoxLayout;

// How the centre bills its students: the billing type, for monthly and mixed billing how a
// period is counted, the grace and the debt limit, and a summary. Redrawn whenever the centre
// context changes (the type chips stay, so that their highlight can fade from one to the other);
// every change is stored at once, a change of type after a warning. The keyboard stays on the
// control that made a change while the section is redrawn.
class BillingPolicySection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingPolicySection)
public:
    BillingPolicySection(CenterProvider &center, bool dark, QWidget *parent = nullptr);

private:
    void render();
    void buildTypeCard(BillingType current);
    BillingTypeChip *_buildBillingTypeChip(BillingType type, bool selected, bool enabled);
    QWidget *monthlyCard(const BillingConfig &config, bool enabled);
    QWidget *limitsCard(const BillingConfig &config, bool enabled);
    QWidget *summary(const BillingConfig &config);
    QComboBox *sessionsChoice(const QString &name, const QList<qint64> &offered, qint64 current, bool enabled,
        QCoro::Task<> (BillingPolicyCubit::*update)(qint64));
    void _updateBillingType(BillingType type);

    BillingPolicyCubit m_cubit;
    bool m_dark;
    QVBoxLayout *m_layout;
    // Below the type card: redrawn at every change.
    QVBoxLayout *m_rest = nullptr;
    QList<std::pair<BillingType, BillingTypeChip *>> m_chips;
    RedrawFocus m_focus;
};
