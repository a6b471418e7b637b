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
struct BookedPayment;

// Books a payment recorded on this machine on the backend at most once. Every send carries the
// payment's own id, under which the backend keeps it and refuses a second one, and is recorded
// first (PaymentSendAttempts). After a send whose outcome stayed unknown, the payment counts as
// booked only when the backend holds that id, or a row of its invoice names it in its notes (a
// backend that keeps no payment id; PaymentReference). A payment of the same amount and method
// that names no payment, booked on the invoice since the send, may be another program's or this
// one kept under another id: it is never taken for this payment, which then waits for the user to
// send it or drop it.
class PaymentBooking final
{
public:
    enum class Outcome {
        // No send of the payment is open: nothing to look up.
        noOpenSend,
        booked,
        notBooked,
        // The look-up could not tell; the payment waits for the user.
        undecided,
    };
    struct LookUp
    {
        Outcome outcome = Outcome::noOpenSend;
        QString invoiceId; // for a booked payment
    };

    explicit PaymentBooking(PaymentsRemoteSource &remote);

    // What became of an earlier send of the payment whose outcome was unknown.
    QCoro::Task<LookUp> lookUp(Payment payment);
    // Sends the payment through addPayment, its attempt recorded around the send. A payment first
    // sent by sendToInvoice goes again as it went then, with the method words it named.
    QCoro::Task<Payment> send(Payment payment);
    // The same for a payment made of items (recordComplexPayment); gives the invoice id.
    QCoro::Task<QString> sendComplex(QString paymentId, QList<PaymentItem> items, QString method,
        std::optional<QString> notes, QString studentId, double totalAmount);
    // The same for a payment put on an invoice shown to the user, named by the invoice screen's own
    // method words ("visa"), which the attempt keeps.
    QCoro::Task<> sendToInvoice(Payment payment, QString invoiceId, QString method);

    // Whether a send or look-up of the payment is running in this program now: another path that
    // would send it too (a sync run while the desk waits for its reply) leaves it alone.
    static bool isUnderWay(const QString &paymentId);
    // Forgets every payment under way, for a test to start clean when an earlier one left a send
    // waiting for ever.
    static void resetUnderWay();
    // Marks the payment under way for its lifetime.
    class UnderWay final
    {
    public:
        explicit UnderWay(QString paymentId);
        ~UnderWay();
        UnderWay(const UnderWay &) = delete;
        UnderWay &operator=(const UnderWay &) = delete;

    private:
        QString m_paymentId;
    };

    // How far the backend's clock may run behind this machine's when rows are compared with the
    // time of a send.
    static constexpr qint64 clockAllowanceSeconds = 120;

private:
    // The id of a row of `amount` and `method` among `booked` that names no payment and that no
    // payment of this machine has claimed; none when there is none.
    std::optional<QString> _unclaimedLike(
        const QList<BookedPayment> &booked, double amount, const QString &method) const;
    // Records the payment's attempt, just before its send begins; gives the attempt that was open
    // before it (a send whose reply was lost), if any.
    std::optional<PaymentSendAttempts::Attempt> _begin(const QString &paymentId, const QString &method);
    // Awaits `sending`, begun after the payment's attempt, and settles the attempt by its outcome.
    // A send that did not reach the backend after `earlier`, an open send the look-up found
    // unbooked, leaves `earlier` open: the next send looks it up again first.
    template<typename T>
    QCoro::Task<T> _attempt(
        QString paymentId, std::optional<PaymentSendAttempts::Attempt> earlier, QCoro::Task<T> sending);

    PaymentsRemoteSource &m_remote;
    PaymentSendAttempts m_attempts;
};
