#include "features/payments/data/payments_sync.h"

#include <stdexcept>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/sync/row_pull.h"
#include "core/sync/sync_service.h"
#include "core/sync/sync_table_registry.h"
#include "core/sync/synced_rows.h"
#include "core/utils/json_read.h"
#include "features/payments/data/expense_local_mapper.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_remote_source.h"
#include "features/payments/data/local_payment_rows.h"
#include "features/payments/data/payment_booking.h"
#include "features/payments/data/payment_local_mapper.h"
#include "features/payments/data/payment_send_attempts.h"
#include "features/payments/data/payments_local_source.h"
#include "features/payments/data/payments_remote_source.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shared/models/payment_month.h"

namespace {

// Puts the columns the row holds over `payment` and leaves every other field as it was.
void overlay(Payment &payment, const PaymentData &row)
{
    payment.id = row.id;
    payment.studentId = row.studentId;
    payment.amount = row.amount;
    payment.paidAmount = row.amount;
    payment.method = SyncedRows::enumOr(row.type, PaymentMethod::cash);
    payment.status = PaymentStatus::paid;
    payment.dueDate = row.date;
    payment.paidDate = row.date;
    payment.notes = row.description;
}

// The backend no longer has the payment: as good as deleted.
bool isMissingPayment(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException &error) {
        return error.code() == QLatin1String("P0002");
    } catch (...) {
        return false;
    }
}

QCoro::Task<> pushQueued(SyncService &engine, SyncOperation operation, std::optional<QJsonObject> record)
{
    co_await PaymentsSync::push(engine, operation.recordId, std::move(record));
}

QCoro::Task<> deleteOnBackend(SyncService &, QString id)
{
    std::exception_ptr failure;
    try {
        co_await PaymentsRemoteSource().deletePayment(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isMissingPayment(failure))
        std::rethrow_exception(failure);
}

// An expense has no local row: the queued record is sent, and the stored expense replaces the
// cached copy.
QCoro::Task<> addExpense(SyncService &, SyncOperation operation, std::optional<QJsonObject> record)
{
    const QString localId = operation.recordId;
    if (!record)
        throw JsonReadError(
            QStringLiteral("\"record\" of expense ") + localId + QStringLiteral(" is missing"));
    Expense expense = ExpenseLocalMapper::fromMap(*record);
    const Expense stored = co_await ExpensesRemoteSource().addExpense(expense);
    ExpensesLocalSource().replaceExpense(localId, stored);
}

} // namespace

void PaymentsSync::registerWith(SyncTableRegistry &tables)
{
    tables.addQueuedRecords(
        { .tableNames = { QStringLiteral("payments") }, .push = &pushQueued, .remove = &deleteOnBackend });
    tables.addQueuedRecords(
        { .tableNames = { QStringLiteral("expenses") }, .push = &addExpense, .pushesCreationsOnly = true });
    tables.addUnsyncedRowsPush({ .tableName = QStringLiteral("payments"),
        .countLabel = QStringLiteral(" payments..."),
        .rowFailure = QStringLiteral("Error pushing payment "),
        .tableFailure = QStringLiteral("Error in _pushPayments: "),
        .unsyncedIds
        = [](AppDatabase &db) { return SyncedRows::unsyncedIds(db.payments(), Payments::isSynced); },
        .send = &PaymentsSync::push });
    tables.addPull({ QStringLiteral("payments"), &PaymentsSync::pull });
}

QCoro::Task<> PaymentsSync::push(SyncService &engine, QString id, std::optional<QJsonObject> record)
{
    AppDatabase &db = engine.database();
    const std::optional<PaymentData> row = db.payments().selectOneOrNone(Payments::id.equals(id));
    if (!row || row->isSynced)
        co_return;
    Payment payment = record ? PaymentLocalMapper::fromMap(*record) : Payment {};
    overlay(payment, *row);
    payment.studentName = SyncedRows::studentName(db, row->studentId);
    // Booked on the invoice of the payment's own month, however late it is sent.
    if (!payment.monthYear || !PaymentMonth::parseKey(*payment.monthYear))
        payment.monthYear = PaymentMonth::key(row->date.toLocalTime().date());

    // The desk that recorded it may be sending it, or looking for it after a lost reply, right now:
    // it settles the payment itself. This attempt fails so that its queued change is tried again
    // shortly, and finds it settled or still to send.
    if (PaymentBooking::isUnderWay(id)) {
        Console::print(QStringLiteral("⏳ [PaymentsSync] Payment ") + id
            + QStringLiteral(" is being sent; tried again shortly"));
        throw std::runtime_error("the payment is being sent by this program");
    }
    const PaymentBooking::UnderWay underWay(id);
    PaymentsRemoteSource remote;
    PaymentBooking booking(remote);
    // A payment found booked after a lost reply by an earlier version may be kept under the
    // backend's own id.
    Payment stored = payment;
    stored.id = PaymentSendAttempts().claimOf(id).value_or(id);
    if (co_await remote.updatePayment(stored)) {
        // The backend holds it under its own id: an earlier send whose reply was lost booked it.
        if (PaymentSendAttempts().attemptOf(id))
            PaymentSendAttempts().claim(id, stored.id);
    } else {
        const PaymentBooking::LookUp found = co_await booking.lookUp(payment);
        if (found.outcome == PaymentBooking::Outcome::undecided) {
            Console::print(QStringLiteral("⏸️ [PaymentsSync] Payment ") + id
                + QStringLiteral(" waits for the user to send it or drop it"));
            co_return;
        }
        if (found.outcome != PaymentBooking::Outcome::booked)
            co_await booking.send(payment);
    }
    SyncedRows::markSynced(db.payments(), Payments::id, id);
    // The list kept from the last read lacks the payment as the backend keeps it.
    PaymentsLocalSource().markStale();
}

QCoro::Task<bool> PaymentsSync::pull(SyncService &engine, QString centerId)
{
    AppDatabase &db = engine.database();
    const QStringList names { QStringLiteral("payments") };
    LocalPaymentRows::BackendListing listing;
    listing.readStartedAt = Clock::instance().now();
    const auto write = [&](const Payment &payment, const QDateTime &now) {
        listing.add(payment);
        if (!SyncedRows::mayPullOver(db.payments(), Payments::id, payment.id, engine.queue(), names))
            return;
        db.payments().insertOrUpdate(PaymentData { payment.id, centerId, payment.studentId, payment.amount,
            enumName(payment.method), payment.paidDate.value_or(now), payment.notes, true, now });
    };
    const RowPullTexts texts { QStringLiteral("Error in _pullPayments: "),
        QStringLiteral(" payments from server..."), QStringLiteral("Error pulling payment ") };
    PaymentsRemoteSource remote;
    QCoro::Task<bool> pulling = SyncedRows::pullRows<Payment>(db, texts, remote.getPayments(), write);
    const bool pulled = co_await std::move(pulling);
    // The table holds the backend's payments as listed, and this machine's unsent ones: each once.
    if (pulled) {
        try {
            LocalPaymentRows::dropDisowned(db, centerId, listing);
        } catch (...) {
            Console::print(QStringLiteral("Error in _pullPayments: ") + BackendRequests::currentError());
            co_return false;
        }
        // Other desks' payments may have come since the list kept from the last read: the next
        // read of the list asks the backend.
        PaymentsLocalSource().markStale();
    }
    co_return pulled;
}
