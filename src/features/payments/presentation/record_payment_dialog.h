#pragma once

#include <QDialog>

#include "features/payments/bloc/payments_event.h"
#include "shared/models/models.h"

class QButtonGroup;
class QLineEdit;

// Money received towards one payment of the list: the amount and how it was paid. It checks the
// amount itself (a refused one keeps the dialog open with the text as typed, and says why in the
// window below) and hands the write on through `submitted`; it stores nothing.
class RecordPaymentDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordPaymentDialog)
public:
    RecordPaymentDialog(const Payment &payment, QWidget *parent);

    PaymentMethod method() const { return m_method; }

signals:
    // The amount passed its check; the dialog closes after this.
    void submitted(const RecordPayment &event);

private:
    QWidget *buildHeader();
    QWidget *buildMethods();
    void chooseMethod(PaymentMethod method);
    void onRecordClicked();

    Payment m_payment;
    PaymentMethod m_method = PaymentMethod::cash;
    QLineEdit *m_amount = nullptr;
    QButtonGroup *m_methods = nullptr;
};
