#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "features/payments/bloc/payments_state.h"
#include "features/payments/presentation/payments_tabs.h"
#include "shared/widgets/snack_bar.h"

class CenterProvider;
class LoadingIndicator;
class PaymentsBloc;
class QScrollArea;
class QStackedLayout;

// The payments page over its state holder: a spinner while it loads, else the header, the four
// figure cards, the six-month revenue chart (left out in a window narrower than 600) and the
// payments and expenses tabs. F5 and the header's refresh action load again. A write from one of
// its dialogs is confirmed once the state holder reports it stored; a failure, or a failed load,
// shows only its red message.
class PaymentsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentsView)
public:
    // The state holder and the centre context outlive the page.
    PaymentsView(PaymentsBloc &bloc, CenterProvider &center, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What a write shows once it was stored.
    struct Confirmation
    {
        QString text;
        SnackBarKind kind = SnackBarKind::success;
    };

    void onState();
    void render(const PaymentsState &state);
    QWidget *buildPage(const PaymentsState &state);
    QWidget *buildStatsRow(const PaymentsState &state);

    void _showRecordPaymentDialog(const Payment &payment);
    void _showRecordExpenseDialog();
    void go(const QString &location);

    PaymentsBloc &m_bloc;
    CenterProvider &m_center;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    LoadingIndicator *m_loading;
    PaymentsState m_shown;
    PaymentsTabs::Tab m_tab = PaymentsTabs::paymentsTab;
    // The confirmation of each write sent and not yet settled, by its ticket.
    QHash<quint64, Confirmation> m_pending;
    quint64 m_lastTicket = 0;
};
