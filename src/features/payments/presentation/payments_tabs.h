#pragma once

#include <QWidget>

#include <optional>

#include "core/theme/app_icons.h"
#include "features/payments/bloc/payments_state.h"

class QPushButton;
class QStackedWidget;

// The tab container of the payments page: the payments tab (the status chips, the column headers
// and the filtered payments) and the expenses tab (the expenses log), each tab with its count.
// It is built from one state and shows it; choices leave through its signals.
class PaymentsTabs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsTabs)
public:
    enum Tab {
        paymentsTab = 0,
        expensesTab = 1,
    };

    PaymentsTabs(const PaymentsState &state, Tab current, QWidget *parent = nullptr);

    Tab current() const { return m_current; }

signals:
    void tabChosen(PaymentsTabs::Tab tab);
    // `status` is a PaymentStatus, or -1 for every status.
    void filterChosen(int status);
    void recordRequested(const Payment &payment);

private:
    QWidget *tabButton(Tab tab, const QString &name, AppIcon icon, const QString &text, qsizetype count);
    void select(Tab tab);
    QWidget *buildPaymentsTab(const PaymentsState &state);
    QWidget *buildExpensesTab(const PaymentsState &state);
    QWidget *buildFilterRow(const PaymentsState &state);
    static QWidget *emptyState(const QString &name, AppIcon icon, const QString &text);

    Tab m_current;
    QPushButton *m_paymentsButton = nullptr;
    QPushButton *m_expensesButton = nullptr;
    QStackedWidget *m_views = nullptr;
};
