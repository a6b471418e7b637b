#include "features/payments/data/payment_booking.h"

#include <cmath>

#include "features/payments/data/payments_remote_source.h"
#include "platform/console.h"

PaymentBooking::PaymentBooking(PaymentsRemoteSource &remote) : m_remote(remote) {}

QCoro::Task<std::optional<QString>> PaymentBooking::foundBooked(Payment payment)
{
    const std::optional<PaymentSendAttempts::Attempt> attempt = m_attempts.attemptOf(payment.id);
    if (!attempt)
        co_return std::nullopt;
    const QString invoiceId = co_await m_remote.invoiceIdFor(payment);
    const std::optional<QString> row = co_await findUnclaimed(invoiceId, PaymentsRemoteSource::receivedAmount(payment),
                                                              attempt->method, attempt->startedAt);
    if (!row) {
        Console::print(QStringLiteral("🔎 [PaymentBooking] Payment ") + payment.id
                       + QStringLiteral(" was not booked by its unanswered send"));
        co_return std::nullopt;
    }
    m_attempts.claim(payment.id, *row);
    Console::print(QStringLiteral("🔎 [PaymentBooking] Payment ") + payment.id + QStringLiteral(" was booked as ") + *row
                   + QStringLiteral(" although its reply was lost"));
    co_return invoiceId;
}

QCoro::Task<Payment> PaymentBooking::send(Payment payment)
{
    m_attempts.begin(payment.id, enumName(payment.method));
    std::exception_ptr failure;
    try {
        const Payment booked = co_await m_remote.addPayment(payment);
        m_attempts.settle(payment.id);
        co_return booked;
    } catch (...) {
        failure = std::current_exception();
    }
    m_attempts.settle(payment.id, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<QString> PaymentBooking::sendComplex(QString paymentId, QList<PaymentItem> items, QString method,
                                                 std::optional<QString> notes, QString studentId, double totalAmount)
{
    m_attempts.begin(paymentId, method);
    std::exception_ptr failure;
    try {
        const QString invoiceId = co_await m_remote.recordComplexPayment(items, method, notes, studentId, totalAmount);
        m_attempts.settle(paymentId);
        co_return invoiceId;
    } catch (...) {
        failure = std::current_exception();
    }
    m_attempts.settle(paymentId, failure);
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>> PaymentBooking::findUnclaimed(QString invoiceId, double amount, QString method,
                                                                  QDateTime sentAt)
{
    const QList<BookedPayment> booked =
        co_await m_remote.paymentsBookedSince(invoiceId, sentAt.addSecs(-clockAllowanceSeconds));
    const QSet<QString> claimed = m_attempts.claimedBackendIds();
    for (const BookedPayment &row : booked) {
        if (std::abs(row.amount - amount) < 0.005 && row.method == method && !claimed.contains(row.id))
            co_return row.id;
    }
    co_return std::nullopt;
}
