#include "features/payments/data/payment_repository.h"

#include <algorithm>
#include <stdexcept>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/sync/synced_rows.h"
#include "core/utils/enum_names.h"
#include "features/payments/data/local_payment_rows.h"
#include "features/payments/data/payment_booking.h"
#include "features/payments/data/payment_local_mapper.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "shared/models/payment_month.h"

using BackendRequests::currentError;

// The payments whose send got no answer and which the look-up could not settle: listed for the
// user, and sent or dropped at the user's say.

namespace {

const QString entity = QStringLiteral("payments");
const QString tag = QStringLiteral("PaymentRepo");

} // namespace

std::optional<Payment> PaymentRepository::_awaitingPayment(const QString &id) const
{
    if (std::optional<Payment> cached = m_records.cached(id))
        return cached;
    // The cached list was replaced meanwhile: the local row still holds what was received.
    const std::optional<PaymentData> row = _localRow(id);
    if (!row)
        return std::nullopt;
    return LocalPaymentRows::paymentOf(*row);
}

QList<Payment> PaymentRepository::paymentsAwaitingDecision() const
{
    const QSet<QString> undecided = PaymentSendAttempts().undecidedPaymentIds();
    QList<Payment> waiting;
    if (undecided.isEmpty())
        return waiting;
    QSet<QString> found;
    for (const Payment &payment : m_local.getPayments()) {
        if (undecided.contains(payment.id)) {
            waiting.append(payment);
            found.insert(payment.id);
        }
    }
    for (const QString &id : undecided) {
        if (found.contains(id))
            continue;
        if (const std::optional<Payment> payment = _awaitingPayment(id))
            waiting.append(*payment);
    }
    // Each is told by its student's name: a payment put on an invoice carries none of its own.
    if (const std::shared_ptr<AppDatabase> db = _localDatabase()) {
        for (Payment &payment : waiting) {
            if (payment.studentName.isEmpty())
                payment.studentName = SyncedRows::studentName(*db, payment.studentId);
        }
    }
    return waiting;
}

QList<Payment> PaymentRepository::unconfirmedPaymentsOf(const QString &studentId, const QDate &month) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return {};
    QList<Payment> unconfirmed;
    try {
        const QList<PaymentData> rows
            = db->payments().select(Payments::isSynced.equals(false) && Payments::studentId.equals(studentId)
                && Payments::centerId.equals(CenterScope::currentOrEmpty()));
        for (const PaymentData &row : rows) {
            // The cached copy knows the month it is billed to; the row only when it was paid.
            const Payment payment = m_records.cached(row.id).value_or(LocalPaymentRows::paymentOf(row));
            if (PaymentMonth::of(payment) == month)
                unconfirmed.append(payment);
        }
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] Error reading the unconfirmed payments: ") + currentError());
    }
    std::sort(unconfirmed.begin(), unconfirmed.end(), [](const Payment &a, const Payment &b) {
        return a.paidDate.value_or(QDateTime()) < b.paidDate.value_or(QDateTime());
    });
    return unconfirmed;
}

bool PaymentRepository::isAwaitingDecision(const QString &paymentId) const
{
    return PaymentSendAttempts().undecidedPaymentIds().contains(paymentId);
}

QCoro::Task<> PaymentRepository::sendAwaitingPayment(QString paymentId)
{
    const std::optional<Payment> waiting = _awaitingPayment(paymentId);
    if (!waiting || !isAwaitingDecision(paymentId))
        throw std::runtime_error("لم تعد هذه الدفعة بانتظار قرار");
    _refuseOffline();
    const PaymentBooking::UnderWay underWay(paymentId);
    Payment payment = *waiting;
    std::exception_ptr failure;
    try {
        // The send opens a new attempt: from here on it is an ordinary send of this payment.
        PaymentBooking booking(*m_remote);
        co_await booking.send(payment);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        _saveLocalRow(payment, true);
        m_local.markStale();
        if (ServiceLocator::instance().isRegistered<SyncService>())
            ServiceLocator::instance().get<SyncService>()->discardQueuedOperationsOf(entity, paymentId);
        Console::print(QStringLiteral("✅ [PaymentRepo] Payment sent at the user's say (") + paymentId
            + QLatin1Char(')'));
        co_return;
    }
    // Not through: the sync engine takes it from here (its look-up comes first after a lost reply).
    if (isTransientFailure(failure))
        RecordChanges::queue(
            SyncOperationType::Create, entity, paymentId, PaymentLocalMapper::toMap(payment).toObject(), tag);
    _rethrowAsOffline(failure);
}

void PaymentRepository::dropAwaitingPayment(const QString &paymentId)
{
    if (!isAwaitingDecision(paymentId))
        return;
    _removeUnsent(paymentId);
    Console::print(QStringLiteral("🗑️ [PaymentRepo] Payment dropped at the user's say (") + paymentId
        + QLatin1Char(')'));
}
