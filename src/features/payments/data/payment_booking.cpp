/*
 * Wraps each send of a payment in a recorded attempt and later finds out what became of one whose
 * reply was lost. The three send methods share one path: _begin records the attempt, the remote
 * call starts, and _attempt awaits it and settles the record by its outcome. lookUp reads that
 * record back and gives a verdict, storing a claim or an undecided mark that later calls meet. The
 * set of payments under way is separate state for the whole program; sends and look-ups do not
 * mark it themselves, so their caller holds an UnderWay around them.
 */
#include "features/payments/data/payment_booking.h"

#include <QSet>

#include <cmath>
#include <type_traits>

#include "core/supabase/transient_failure.h"
#include "features/payments/data/payments_remote_source.h"
#include "platform/console.h"

namespace {

// The payments being sent or looked up now; each entry lives as long as its UnderWay.
QSet<QString> &paymentsUnderWay()
{
    // One set for every PaymentBooking, with no lock around it, so its users must share a thread.
    // It holds an id once: of two overlapping marks for one payment, the first to end clears both.
    static QSet<QString> underWay;
    return underWay;
}

void print(const QString &paymentId, const QString &what)
{
    Console::print(QStringLiteral("🔎 [PaymentBooking] Payment ") + paymentId + what);
}

} // namespace

PaymentBooking::PaymentBooking(PaymentsRemoteSource &remote)
    : m_remote(remote)
{
}

bool PaymentBooking::isUnderWay(const QString &paymentId)
{
    return paymentsUnderWay().contains(paymentId);
}

void PaymentBooking::resetUnderWay()
{
    paymentsUnderWay().clear();
}

PaymentBooking::UnderWay::UnderWay(QString paymentId)
    : m_paymentId(std::move(paymentId))
{
    // Reads the member, since the parameter has already been moved from.
    paymentsUnderWay().insert(m_paymentId);
}

PaymentBooking::UnderWay::~UnderWay()
{
    paymentsUnderWay().remove(m_paymentId);
}

// Goes from the surest evidence to the weakest: a stored claim, the payment's id on the backend, a
// row naming it, and last a row that merely resembles it.
QCoro::Task<PaymentBooking::LookUp> PaymentBooking::lookUp(Payment payment)
{
    // Another look-up of this program may have settled it while this one waited.
    if (m_attempts.claimOf(payment.id)) {
        const QString invoiceId = co_await m_remote.invoiceIdFor(payment);
        co_return LookUp { Outcome::booked, invoiceId };
    }
    const std::optional<PaymentSendAttempts::Attempt> attempt = m_attempts.attemptOf(payment.id);
    if (!attempt)
        co_return LookUp {};
    if (co_await m_remote.isBooked(payment.id)) {
        m_attempts.claim(payment.id, payment.id);
        print(payment.id, QStringLiteral(" was booked although its reply was lost"));
        const QString invoiceId = co_await m_remote.invoiceIdFor(payment);
        co_return LookUp { Outcome::booked, invoiceId };
    }
    // The allowance widens the search backwards: a send begun at 10:00:00 is looked for among rows
    // from 09:58:00 on.
    const QString invoiceId = co_await m_remote.invoiceIdFor(payment);
    const QList<BookedPayment> booked = co_await m_remote.paymentsBookedSince(
        invoiceId, attempt->startedAt.addSecs(-clockAllowanceSeconds));
    // Booked without the id by a backend that takes none, the row names the payment in its notes.
    for (const BookedPayment &row : booked) {
        if (row.reference == payment.id) {
            m_attempts.claim(payment.id, row.id);
            print(payment.id,
                QStringLiteral(" was booked as ") + row.id + QStringLiteral(" although its reply was lost"));
            co_return LookUp { Outcome::booked, invoiceId };
        }
    }
    // Once undecided, only the payment's own id or a row naming it can change the verdict; the
    // absence of a like row does not.
    if (attempt->isUndecided)
        co_return LookUp { Outcome::undecided };
    const std::optional<QString> like
        = _unclaimedLike(booked, PaymentsRemoteSource::receivedAmount(payment), attempt->method);
    if (!like) {
        // The attempt is left open here, so the next send receives it as `earlier`.
        print(payment.id, QStringLiteral(" was not booked by its unanswered send"));
        co_return LookUp { Outcome::notBooked };
    }
    m_attempts.markUndecided(payment.id);
    print(payment.id,
        QStringLiteral(" may have been booked: the invoice holds a like payment ") + *like
            + QStringLiteral(" from this desk or another; it waits for the user"));
    co_return LookUp { Outcome::undecided };
}

std::optional<PaymentSendAttempts::Attempt> PaymentBooking::_begin(
    const QString &paymentId, const QString &method)
{
    std::optional<PaymentSendAttempts::Attempt> earlier = m_attempts.attemptOf(paymentId);
    m_attempts.begin(paymentId, method);
    return earlier;
}

// QCoro tasks start running when they are created, so `sending` may already be on its way. That is
// why the callers run _begin before they make the remote call.
template<typename T>
QCoro::Task<T> PaymentBooking::_attempt(
    QString paymentId, std::optional<PaymentSendAttempts::Attempt> earlier, QCoro::Task<T> sending)
{
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(sending);
            m_attempts.settle(paymentId);
            co_return;
        } else {
            T answer = co_await std::move(sending);
            m_attempts.settle(paymentId);
            co_return answer;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Settling comes before reopening, or it would close the attempt just restored. Say a 10:00
    // send lost its reply and a 10:05 resend never got out: with the 10:00 attempt back, the next
    // look-up still searches from 09:58, not from 10:03, and can find the first booking.
    m_attempts.settle(paymentId, failure);
    // The user's say on an undecided payment stands: it is sent, not looked up again.
    if (earlier && !earlier->isUndecided && isTransientFailure(failure) && !isUnknownOutcome(failure))
        m_attempts.reopen(paymentId, *earlier);
    std::rethrow_exception(failure);
}

QCoro::Task<Payment> PaymentBooking::send(Payment payment)
{
    const std::optional<PaymentSendAttempts::Attempt> earlier = m_attempts.attemptOf(payment.id);
    // Payment::method cannot hold such words, so addPayment could not repeat them; sendToInvoice
    // records the new attempt itself.
    if (earlier && !enumFromName<PaymentMethod>(earlier->method)) {
        const QString invoiceId = co_await m_remote.invoiceIdFor(payment);
        co_await sendToInvoice(payment, invoiceId, earlier->method);
        Payment::Changes changes;
        changes.status = PaymentStatus::paid;
        co_return payment.copyWith(changes);
    }
    // Begun before the request is made: the attempt is on the disk before anything can be booked.
    std::optional<PaymentSendAttempts::Attempt> open = _begin(payment.id, enumName(payment.method));
    QCoro::Task<Payment> attempt = _attempt(payment.id, std::move(open), m_remote.addPayment(payment));
    co_return co_await std::move(attempt);
}

QCoro::Task<QString> PaymentBooking::sendComplex(QString paymentId, QList<PaymentItem> items, QString method,
    std::optional<QString> notes, QString studentId, double totalAmount)
{
    std::optional<PaymentSendAttempts::Attempt> open = _begin(paymentId, method);
    QCoro::Task<QString> attempt = _attempt(paymentId, std::move(open),
        m_remote.recordComplexPayment(items, method, notes, studentId, totalAmount, paymentId));
    co_return co_await std::move(attempt);
}

QCoro::Task<> PaymentBooking::sendToInvoice(Payment payment, QString invoiceId, QString method)
{
    std::optional<PaymentSendAttempts::Attempt> open = _begin(payment.id, method);
    // The bool answer goes no further: a reply of either value settles the attempt, and only an
    // exception counts as failure.
    QCoro::Task<bool> booking = m_remote.bookOnceOnInvoice(
        invoiceId, payment.notes, method, PaymentsRemoteSource::receivedAmount(payment), payment.id);
    QCoro::Task<bool> attempt = _attempt(payment.id, std::move(open), std::move(booking));
    co_await std::move(attempt);
}

std::optional<QString> PaymentBooking::_unclaimedLike(
    const QList<BookedPayment> &booked, double amount, const QString &method) const
{
    // A row already matched to one payment cannot cast doubt on a second one of the same amount
    // and method.
    const QSet<QString> claimed = m_attempts.claimedBackendIds();
    for (const BookedPayment &row : booked) {
        // A row that names a payment is that payment's, never another's.
        if (row.reference)
            continue;
        // Amounts match within half a hundredth: 150.004 equals 150, while 150.01 does not.
        if (std::abs(row.amount - amount) < 0.005 && row.method == method && !claimed.contains(row.id))
            return row.id;
    }
    return std::nullopt;
}
