#pragma once

#include <QList>
#include <QWidget>

#include <utility>

#include "features/settings/bloc/billing_policy_cubit.h"
#include "shared/widgets/redraw_focus.h"

class BillingTypeChip;
class BillingTypeChooser;
class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// How the centre bills its students: the billing type, for monthly and mixed billing how a
// period is counted, the grace and the debt limit, and a summary. Built once; whenever the centre
// context changes, the same controls take its values (the highlight moves from the old type to
// the new one, and nothing else moves unless a card comes or goes). Every change is stored at
// once, a change of type after a warning. The keyboard stays on the control that made a change
// while the controls are disabled for the save.
class BillingPolicySection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingPolicySection)
public:
    BillingPolicySection(CenterProvider &center, bool dark, QWidget *parent = nullptr);

private:
    void render();
    void build(const BillingConfig &config);
    BillingTypeChip *_buildBillingTypeChip(BillingType type, bool selected);
    QWidget *monthlyCard();
    QWidget *limitsCard();
    QWidget *summary();
    QComboBox *sessionsChoice(const QString &name, QCoro::Task<> (BillingPolicyCubit::*update)(qint64));
    static void showChoices(QComboBox *combo, const QList<qint64> &offered, qint64 current);
    void _updateBillingType(BillingType type);

    BillingPolicyCubit m_cubit;
    bool m_dark;
    QVBoxLayout *m_layout;
    BillingTypeChooser *m_chooser = nullptr;
    QList<std::pair<BillingType, BillingTypeChip *>> m_chips;
    QWidget *m_monthlyCard = nullptr;
    QRadioButton *m_calendarMonth = nullptr;
    QRadioButton *m_sessionCount = nullptr;
    QWidget *m_cycleRow = nullptr;
    QComboBox *m_cycleChoice = nullptr;
    QComboBox *m_graceChoice = nullptr;
    QComboBox *m_maxDebtChoice = nullptr;
    QLabel *m_summaryType = nullptr;
    QLabel *m_summaryMode = nullptr;
    QLabel *m_summaryLimits = nullptr;
    RedrawFocus m_focus;
};
