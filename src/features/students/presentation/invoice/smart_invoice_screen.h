#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "features/payments/bloc/smart_invoice_bloc.h"

class PaymentRepository;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class StudentsRepository;

// A student's invoice for one month, where money is taken: the balance over all months, the
// month's lines and totals, its discount and payments, and the actions that change them. It draws
// its state holder's state and sends it the user's changes.
class SmartInvoiceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmartInvoiceScreen)
public:
    static inline const QString &standingDiscountReason = SmartInvoiceBloc::standingDiscountReason;
    static inline const QString &offlineMessage = SmartInvoiceBloc::offlineMessage;

    // The repositories are the root's (AppScope) and outlive the screen.
    SmartInvoiceScreen(PaymentRepository &payments, StudentsRepository &students, QString studentId,
        QString studentName, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    const QString &studentName() const { return m_studentName; }
    const SmartInvoiceState &state() const { return m_bloc.state(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();
    void onNotice(const QString &message, InvoiceNoticeKind kind);
    void render();
    QWidget *content();
    QWidget *errorView(const QString &text);

    void _showPaymentDialog(std::optional<double> amount);
    void _confirmVoidPayment(const QString &paymentId);
    void _showDiscountBottomSheet();
    void _confirmRemoveDiscount(const QString &invoiceId);

    QString m_studentId;
    QString m_studentName;
    SmartInvoiceBloc m_bloc;
    QToolButton *m_back;
    QVBoxLayout *m_monthBar = nullptr;
    QStackedLayout *m_body;
};
