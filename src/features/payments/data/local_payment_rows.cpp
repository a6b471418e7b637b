#include "features/payments/data/local_payment_rows.h"

#include <QHash>

#include "core/database/app_database.h"
#include "core/utils/enum_names.h"
#include "features/payments/data/payments_local_source.h"
#include "shared/models/month_names.h"

Payment LocalPaymentRows::paymentOf(const PaymentData &row)
{
    Payment payment;
    payment.id = row.id;
    payment.studentId = row.studentId;
    payment.amount = row.amount;
    payment.paidAmount = row.amount;
    payment.method = enumFromName<PaymentMethod>(row.type).value_or(PaymentMethod::cash);
    payment.status = PaymentStatus::paid;
    // Read as the backend's list reads it: due and paid when it was paid, in that month.
    payment.dueDate = row.date;
    payment.paidDate = row.date;
    payment.month = MonthNames::arabicName(row.date.toLocalTime().date().month());
    payment.notes = row.description;
    return payment;
}

QList<Payment> LocalPaymentRows::ofCentre(AppDatabase &db, const QString &centerId,
    const std::optional<QString> &studentId, const std::function<bool(const PaymentData &)> &isShown)
{
    Condition where = Payments::centerId.equals(centerId);
    if (studentId)
        where = where && Payments::studentId.equals(*studentId);
    QList<PaymentData> rows = db.payments().select(where);
    if (isShown)
        rows.removeIf([&](const PaymentData &row) { return !isShown(row); });
    QSet<QString> studentIds;
    for (const PaymentData &row : rows)
        studentIds.insert(row.studentId);
    QHash<QString, QString> names;
    if (!studentIds.isEmpty()) {
        for (const StudentData &student : db.students().select(Students::id.isIn(studentIds.values())))
            names.insert(student.id, student.name);
    }
    QList<Payment> payments;
    payments.reserve(rows.size());
    for (const PaymentData &row : rows) {
        Payment payment = paymentOf(row);
        payment.studentName = names.value(row.studentId);
        payments.append(payment);
    }
    return payments;
}

QList<Payment> LocalPaymentRows::withMissing(QList<Payment> shown, const QList<Payment> &rows)
{
    QSet<QString> present;
    for (const Payment &payment : std::as_const(shown))
        present.insert(payment.id);
    QList<Payment> missing;
    for (const Payment &payment : rows) {
        if (!present.contains(payment.id))
            missing.append(payment);
    }
    return missing + shown;
}

void LocalPaymentRows::BackendListing::add(const Payment &payment)
{
    ids.insert(payment.id);
    if (payment.deskPaymentId && *payment.deskPaymentId != payment.id)
        deskIds.insert(*payment.deskPaymentId);
    if (payment.paidDate && (!oldestPaidAt || *payment.paidDate < *oldestPaidAt))
        oldestPaidAt = payment.paidDate;
}

bool LocalPaymentRows::BackendListing::disowns(const PaymentData &row) const
{
    // A row written since the read began (a payment booked meanwhile) is newer than the list; one
    // paid at the oldest listed moment may have been cut from the list beside it.
    return row.isSynced && !ids.contains(row.id) && row.updatedAt < readStartedAt && oldestPaidAt
        && row.date > *oldestPaidAt;
}

QStringList LocalPaymentRows::dropDisowned(
    AppDatabase &db, const QString &centerId, const BackendListing &listing)
{
    QStringList disowned;
    const QList<PaymentData> rows
        = db.payments().select(Payments::centerId.equals(centerId) && Payments::isSynced.equals(true));
    for (const PaymentData &row : rows) {
        // The pull wrote the backend's row of a desk's payment it listed under the backend's own
        // id: that row stands for the desk's, whatever the span of the read.
        const bool replaced = listing.deskIds.contains(row.id) && !listing.ids.contains(row.id);
        if (replaced || listing.disowns(row))
            disowned.append(row.id);
    }
    if (disowned.isEmpty())
        return disowned;
    db.payments().deleteWhere(Payments::id.isIn(disowned));
    const PaymentsLocalSource cache;
    QList<Payment> cached = cache.getPayments();
    const QSet<QString> gone(disowned.cbegin(), disowned.cend());
    if (cached.removeIf([&](const Payment &payment) { return gone.contains(payment.id); }) > 0)
        cache.savePayments(cached, false);
    return disowned;
}
