#include "features/payments/data/payment_repository.h"

#include <stdexcept>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_scope.h"
#include "core/supabase/backend_requests.h"
#include "core/supabase/transient_failure.h"
#include "core/sync/record_changes.h"
#include "core/sync/sync_operation.h"
#include "core/sync/sync_service.h"
#include "core/sync/synced_rows.h"
#include "core/sync/write_through.h"
#include "core/utils/records_by_id.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_booking.h"
#include "features/payments/data/payment_local_mapper.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "platform/service_locator.h"
#include "shared/models/payment_month.h"

using BackendRequests::currentError;
using RecordChanges::writeThrough;

namespace {

const QString entity = QStringLiteral("payments");
const QString tag = QStringLiteral("PaymentRepo");

QJsonObject recordOf(const Payment &payment)
{
    return PaymentLocalMapper::toMap(payment).toObject();
}

} // namespace

void PaymentRepository::_removeFromCache(const QString &id)
{
    QList<Payment> payments = m_local.getPayments();
    if (payments.removeIf([&](const Payment &payment) { return payment.id == id; }) > 0)
        m_local.savePayments(payments);
}

void PaymentRepository::updateCachedPayment(const Payment &payment)
{
    QList<Payment> payments = m_local.getPayments();
    const qsizetype index = RecordsById::indexOf(payments, payment.id);
    if (index < 0)
        return;
    payments[index] = payment;
    // A change of this machine's copy only: the list is no fresher for it.
    m_local.savePayments(payments, false);
}

std::optional<PaymentData> PaymentRepository::_localRow(const QString &id) const
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return std::nullopt;
    try {
        return db->payments().selectOneOrNone(Payments::id.equals(id));
    } catch (...) {
        return std::nullopt;
    }
}

void PaymentRepository::_saveLocalRow(const Payment &payment, bool synced)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        const QDateTime now = Clock::instance().now();
        PaymentData row;
        row.id = payment.id;
        row.centerId = CenterScope::currentOrEmpty();
        row.studentId = payment.studentId;
        row.amount = PaymentsRemoteSource::receivedAmount(payment);
        row.type = enumName(payment.method);
        row.date = payment.paidDate.value_or(now);
        row.description = payment.notes;
        row.isSynced = synced;
        row.updatedAt = now;
        db->payments().insertOrUpdate(row);
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] Error saving to local database: ") + currentError());
    }
}

void PaymentRepository::_deleteLocalRow(const QString &id)
{
    const std::shared_ptr<AppDatabase> db = _localDatabase();
    if (!db)
        return;
    try {
        db->payments().deleteWhere(Payments::id.equals(id));
    } catch (...) {
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] Error deleting from local database: ") + currentError());
    }
}

Payment PaymentRepository::recordSalePayment(Payment payment)
{
    if (payment.id.isEmpty())
        payment.id = Ids::newUuid();
    // A sale is not tuition: booked on the student's month invoice it would read as fees paid.
    m_local.markSalePayment(payment.id);
    m_records.put(payment);
    Console::print(
        QStringLiteral(
            "💾 [PaymentRepo] Sale payment kept with this device's payments, apart from the invoices (")
        + payment.id + QLatin1Char(')'));
    return payment;
}

bool PaymentRepository::isSalePayment(const QString &paymentId) const
{
    return m_local.salePaymentIds().contains(paymentId);
}

QCoro::Task<Payment> PaymentRepository::addPayment(Payment payment)
{
    if (payment.id.isEmpty())
        payment.id = Ids::newUuid();
    // The backend only books money received; what is owed stays here until it is paid.
    if (isCharge(payment)) {
        m_records.put(payment);
        Console::print(
            QStringLiteral("💾 [PaymentRepo] Charge kept on this device (") + payment.id + QLatin1Char(')'));
        co_return payment;
    }
    // A sync run that starts meanwhile leaves this payment to this call.
    const PaymentBooking::UnderWay underWay(payment.id);
    RecordChanges::Write<Payment> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(payment.id);
                m_records.put(payment);
                _saveLocalRow(payment, false);
                return undo;
            },
        .remote = [this, payment] { return _book(payment); },
        .stored =
            [&](const Payment &) {
                _saveLocalRow(payment, true);
                // The backend keeps the payment under its own id: the next read lists that one.
                m_local.markStale();
            },
        .queued = { SyncOperationType::Create, entity, payment.id, recordOf(payment), tag },
        .failureLine
        = QStringLiteral("⚠️ [PaymentRepo] Remote add failed, falling back to offline queue: "),
        .lookUpAfterFailure
        = [this, payment](std::exception_ptr failure) { return _paymentFoundBooked(payment, failure); },
    };
    const std::optional<Payment> booked = co_await writeThrough(m_network, std::move(write));
    co_return booked.value_or(payment);
}

QCoro::Task<> PaymentRepository::updatePayment(Payment payment)
{
    if (isCharge(payment) || isSalePayment(payment.id)) {
        m_records.put(payment);
        co_return;
    }
    // Not on the backend yet (its create is still queued, or it was a charge): it stays unsynced,
    // and the queued change sends it whole.
    const QString notFoundLine = QStringLiteral("⚠️ [PaymentRepo] The backend has no payment ")
        + payment.id + QStringLiteral(", queueing");
    RecordChanges::Write<bool> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(payment.id);
                m_records.put(payment);
                _saveLocalRow(payment, false);
                return undo;
            },
        .remote = [&] { return m_remote->updatePayment(payment); },
        .stored = [&](bool) { _saveLocalRow(payment, true); },
        .queued = { SyncOperationType::Update, entity, payment.id, recordOf(payment), tag },
        .failureLine = QStringLiteral("⚠️ [PaymentRepo] Remote update failed, queueing offline: "),
        .notOnBackendLine = notFoundLine,
    };
    co_await writeThrough(m_network, std::move(write));
}

QCoro::Task<> PaymentRepository::deletePayment(QString paymentId)
{
    if (_neverLeftThisMachine(paymentId)) {
        _removeUnsent(paymentId);
        Console::print(QStringLiteral("🗑️ [PaymentRepo] Removed a payment the backend never had (")
            + paymentId + QLatin1Char(')'));
        co_return;
    }
    _refuseOffline();
    // The local copy goes only once the backend has undone the payment.
    std::exception_ptr failure;
    try {
        co_await m_remote->deletePayment(paymentId);
    } catch (...) {
        failure = std::current_exception();
    }
    _rethrowAsOffline(failure);
    _removeFromCache(paymentId);
    _deleteLocalRow(paymentId);
    PaymentSendAttempts().forget(paymentId);
    m_listedByBackend.remove(paymentId);
    if (ServiceLocator::instance().isRegistered<SyncService>())
        ServiceLocator::instance().get<SyncService>()->discardQueuedOperationsOf(entity, paymentId);
}

QCoro::Task<QString> PaymentRepository::recordComplexPayment(QList<PaymentItem> items, QString method,
    std::optional<QString> notes, QString studentId, QString studentName, double totalAmount)
{
    const QDateTime now = Clock::instance().now();
    Payment payment;
    payment.id = Ids::newUuid();
    // A sync run that starts meanwhile (a reconnect after the lost reply) leaves it to this call.
    const PaymentBooking::UnderWay underWay(payment.id);
    payment.studentId = studentId;
    payment.studentName = studentName;
    payment.amount = totalAmount;
    payment.paidAmount = totalAmount;
    payment.method = enumFromName<PaymentMethod>(method).value_or(PaymentMethod::cash);
    payment.status = PaymentStatus::paid;
    payment.month = QString::number(now.toLocalTime().date().month());
    payment.paidDate = now;
    payment.notes = notes;

    RecordChanges::Write<QString> write {
        .local =
            [&] {
                RecordChanges::UndoLocal undo = m_records.undoFor(payment.id);
                m_records.putFirst(payment);
                _saveLocalRow(payment, false);
                return undo;
            },
        .remote = [&] { return _bookComplex(payment.id, items, method, notes, studentId, totalAmount); },
        .stored =
            [&](const QString &) {
                _saveLocalRow(payment, true);
                m_local.markStale();
            },
        .queued = { SyncOperationType::Create, entity, payment.id, recordOf(payment), tag },
        .failureLine
        = QStringLiteral("⚠️ [PaymentRepo] Complex payment remote failed, queueing offline: "),
        .lookUpAfterFailure
        = [this, payment](
              std::exception_ptr failure) { return _foundBookedAfterLostReply(payment, failure); },
    };
    const std::optional<QString> invoiceId = co_await writeThrough(m_network, std::move(write));
    co_return invoiceId.value_or(payment.id);
}

QCoro::Task<Payment> PaymentRepository::_book(Payment payment)
{
    PaymentBooking booking(*m_remote);
    co_return co_await booking.send(payment);
}

QCoro::Task<QString> PaymentRepository::_bookComplex(QString paymentId, QList<PaymentItem> items,
    QString method, std::optional<QString> notes, QString studentId, double totalAmount)
{
    PaymentBooking booking(*m_remote);
    co_return co_await booking.sendComplex(paymentId, items, method, notes, studentId, totalAmount);
}

QCoro::Task<std::optional<Payment>> PaymentRepository::_paymentFoundBooked(
    Payment payment, std::exception_ptr failure)
{
    QCoro::Task<std::optional<QString>> lookUp = _foundBookedAfterLostReply(payment, failure);
    if (co_await std::move(lookUp))
        co_return payment;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PaymentRepository::_foundBookedAfterLostReply(
    Payment payment, std::exception_ptr failure)
{
    // A send that got no answer may have been booked: the backend says so at once when it answers
    // now. Otherwise the payment is queued, and its next send looks again first; one the look-up
    // cannot tell about waits for the user.
    if (!isUnknownOutcome(failure))
        co_return std::nullopt;
    PaymentBooking::LookUp found;
    try {
        PaymentBooking booking(*m_remote);
        found = co_await booking.lookUp(payment);
    } catch (...) {
        Console::print(QStringLiteral("⚠️ [PaymentRepo] Could not look up the unanswered payment ")
            + payment.id + QStringLiteral(": ") + currentError());
    }
    if (found.outcome != PaymentBooking::Outcome::booked)
        co_return std::nullopt;
    _saveLocalRow(payment, true);
    m_local.markStale();
    co_return found.invoiceId;
}

void PaymentRepository::_removeUnsent(const QString &id)
{
    _removeFromCache(id);
    _deleteLocalRow(id);
    m_local.forgetSalePayment(id);
    PaymentSendAttempts().forget(id);
    if (ServiceLocator::instance().isRegistered<SyncService>())
        ServiceLocator::instance().get<SyncService>()->discardQueuedOperationsOf(entity, id);
}

QCoro::Task<InvoicePaymentOutcome> PaymentRepository::addPaymentToInvoice(
    QString invoiceId, QString studentId, QDate invoiceMonth, QString method, double amount)
{
    Console::print(QStringLiteral("⚡ [PaymentRepo] calling addPaymentToInvoice (amount: ")
        + WireFormats::realText(amount) + QLatin1Char(')'));
    _refuseOffline();
    Payment payment;
    payment.id = Ids::newUuid();
    payment.studentId = studentId;
    payment.amount = amount;
    payment.paidAmount = amount;
    // The screen's own method words ("visa") stay with the send's attempt; the row keeps the
    // nearest kind.
    payment.method = enumFromName<PaymentMethod>(method).value_or(PaymentMethod::cash);
    payment.status = PaymentStatus::paid;
    payment.month = QString::number(invoiceMonth.month());
    payment.monthYear = PaymentMonth::key(invoiceMonth);
    payment.paidDate = Clock::instance().now();
    if (const std::shared_ptr<AppDatabase> db = _localDatabase())
        payment.studentName = SyncedRows::studentName(*db, studentId);
    // A sync run that starts meanwhile leaves it to this call.
    const PaymentBooking::UnderWay underWay(payment.id);
    // Kept here while it is sent: a payment whose reply is lost stays on this machine until the
    // backend's rows say what became of it.
    const RecordChanges::UndoLocal undo = m_records.undoFor(payment.id);
    m_records.putFirst(payment);
    _saveLocalRow(payment, false);
    // A send whose reply was lost and which the backend's rows show was not booked goes once more
    // at once; after that the sync sends it.
    constexpr int sendsHere = 2;
    for (int send = 1;; ++send) {
        std::exception_ptr failure;
        try {
            PaymentBooking booking(*m_remote);
            co_await booking.sendToInvoice(payment, invoiceId, method);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            _saveLocalRow(payment, true);
            m_local.markStale();
            co_return send == 1 ? InvoicePaymentOutcome::booked : InvoicePaymentOutcome::bookedAfterLostReply;
        }
        if (!isUnknownOutcome(failure)) {
            // The send again after a lost reply could not reach the backend: the cash taken stays
            // here, and the sync looks the lost send up again before it sends the payment.
            if (send > 1 && isTransientFailure(failure)) {
                Console::print(
                    QStringLiteral("⚠️ [PaymentRepo] addPaymentToInvoice could not send again, "
                                   "left to the sync: ")
                    + errorText(failure));
                m_local.markStale();
                RecordChanges::queue(SyncOperationType::Create, entity, payment.id, recordOf(payment), tag);
                co_return InvoicePaymentOutcome::leftToSync;
            }
            undo();
            _rethrowAsOffline(failure);
        }
        Console::print(
            QStringLiteral("⚠️ [PaymentRepo] addPaymentToInvoice got no answer: ") + errorText(failure));
        m_local.markStale();
        PaymentBooking::LookUp found;
        bool lookedUp = false;
        try {
            PaymentBooking booking(*m_remote);
            found = co_await booking.lookUp(payment);
            lookedUp = true;
        } catch (...) {
            Console::print(QStringLiteral("⚠️ [PaymentRepo] Could not look up the unanswered payment ")
                + payment.id + QStringLiteral(": ") + currentError());
        }
        if (lookedUp && found.outcome == PaymentBooking::Outcome::booked) {
            _saveLocalRow(payment, true);
            co_return InvoicePaymentOutcome::bookedAfterLostReply;
        }
        if (lookedUp && found.outcome == PaymentBooking::Outcome::undecided)
            co_return InvoicePaymentOutcome::awaitingDecision;
        const bool notBooked = lookedUp && found.outcome != PaymentBooking::Outcome::undecided;
        if (notBooked && send < sendsHere)
            continue;
        // Its next send looks it up first: booked once, whatever this desk does meanwhile.
        RecordChanges::queue(SyncOperationType::Create, entity, payment.id, recordOf(payment), tag);
        co_return InvoicePaymentOutcome::leftToSync;
    }
}

QCoro::Task<> PaymentRepository::applyDiscountToInvoice(
    QString discountType, QString invoiceId, std::optional<QString> reason, double value)
{
    _refuseOffline();
    std::exception_ptr failure;
    try {
        co_await m_remote->applyDiscountToInvoice(discountType, invoiceId, reason, value);
    } catch (...) {
        failure = std::current_exception();
    }
    _rethrowAsOffline(failure);
}

QCoro::Task<> PaymentRepository::removeDiscountFromInvoice(QString invoiceId)
{
    _refuseOffline();
    std::exception_ptr failure;
    try {
        co_await m_remote->removeDiscountFromInvoice(invoiceId);
    } catch (...) {
        failure = std::current_exception();
    }
    _rethrowAsOffline(failure);
}

void PaymentRepository::_refuseOffline() const
{
    if (!m_network.isOnline())
        throw std::runtime_error(onlineOnlyMessage.toStdString());
}

void PaymentRepository::_rethrowAsOffline(const std::exception_ptr &failure)
{
    if (!failure)
        return;
    // A backend that did not answer is the same as no connection, and is said the same way.
    if (isUnreachableFailure(failure))
        throw std::runtime_error(onlineOnlyMessage.toStdString());
    std::rethrow_exception(failure);
}
