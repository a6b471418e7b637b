#pragma once

#include <QList>
#include <QString>

#include "features/payments/bloc/record_payment_event.h"
#include "features/payments/bloc/record_payment_state.h"
#include "platform/bloc.h"

class CenterProvider;
class PaymentRepository;

// The record-payment form's state holder: checks the payment (a student, money and no item that
// takes money off) and books it on the student's invoice of this month, one at a time.
class RecordPaymentBloc final : public Bloc<RecordPaymentEvent, RecordPaymentState>
{
    Q_OBJECT
public:
    // `payments` and `center` must outlive the holder.
    RecordPaymentBloc(PaymentRepository &payments, CenterProvider &center, QObject *parent = nullptr);

    // The sum of the items' amounts.
    static double totalOf(const QList<PaymentItem> &items);

signals:
    // A message for the user: what was refused, recorded or failed.
    void notice(RecordPaymentNotice kind, const QString &message);

private:
    QCoro::Task<> _onSubmit(SubmitPayment event);
    QCoro::Task<> _onChooseStudent(ChooseStudent event);

    PaymentRepository &m_payments;
    CenterProvider &m_center;
};
