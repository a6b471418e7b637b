#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "features/payments/data/payment_send_attempts.h"
#include "shared/models/models.h"
#include "shared/models/payment_models.h"

class PaymentsRemoteSource;

// Books a payment recorded on this machine on the backend at most once. The backend's procedure
// takes no id of ours, so every send is recorded first (PaymentSendAttempts); a send whose outcome
// stayed unknown is sent again only after the payment's invoice shows no unclaimed row of the same
// amount and method booked since that send. A row found is taken for the payment.
// Left open: another desk booking the same amount and method on the same invoice between the send
// and the check is taken for this payment.
class PaymentBooking final
{
public:
    explicit PaymentBooking(PaymentsRemoteSource &remote);

    // The invoice on which an earlier send of the payment, whose outcome was unknown, was booked
    // after all (the row is claimed for it). None when there was no such send, or nothing was found.
    QCoro::Task<std::optional<QString>> foundBooked(Payment payment);
    // Sends the payment through addPayment, its attempt recorded around the send.
    QCoro::Task<Payment> send(Payment payment);
    // The same for a payment made of items (recordComplexPayment); gives the invoice id.
    QCoro::Task<QString> sendComplex(QString paymentId, QList<PaymentItem> items, QString method,
                                     std::optional<QString> notes, QString studentId, double totalAmount);
    // The id of a row of `amount` and `method` booked on the invoice since `sentAt` that no payment
    // of this machine has claimed; none when there is none.
    QCoro::Task<std::optional<QString>> findUnclaimed(QString invoiceId, double amount, QString method,
                                                      QDateTime sentAt);

    // How far the backend's clock may run behind this machine's when rows are compared with the
    // time of a send.
    static constexpr qint64 clockAllowanceSeconds = 120;

private:
    PaymentsRemoteSource &m_remote;
    PaymentSendAttempts m_attempts;
};
