#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/database/payments_table.h"
#include "shared/models/models.h"

class AppDatabase;

// The payments of the local table: the rows the sync pulled from the backend and the money
// received on this machine. They answer for the backend when it cannot be read.
namespace LocalPaymentRows {

// The money a row records as received, due and paid on its date (no name or receipt).
Payment paymentOf(const PaymentData &row);
// The centre's payments of the table (of one student when given; of the rows `isShown` keeps when
// given), each with its student's name, the names read at once.
QList<Payment> ofCentre(AppDatabase &db, const QString &centerId,
    const std::optional<QString> &studentId = std::nullopt,
    const std::function<bool(const PaymentData &)> &isShown = {});
// `shown` with the payments of `rows` that it does not list by id in front: each payment once.
QList<Payment> withMissing(QList<Payment> shown, const QList<Payment> &rows);
// What a read of every payment of the centre listed.
struct BackendListing
{
    QSet<QString> ids;
    QDateTime readStartedAt;
    // The oldest payment listed: a backend that cuts a long answer lists the newest ones only.
    std::optional<QDateTime> oldestPaidAt;
    // The desk's ids of the payments listed that a backend keeping ids of its own booked.
    QSet<QString> deskIds;

    // Notes a payment the read listed.
    void add(const Payment &payment);
    // Whether the read says the row is not the backend's under its id: synced, written before the
    // read began, of the span the read reached, and not listed (undone on the backend, or booked by
    // a backend that keeps it under an id of its own, which the read listed).
    bool disowns(const PaymentData &row) const;
};

// After a pull has written a whole read of the centre's payments: the rows it disowns, and the
// desk's rows of payments it listed under the backend's own ids, leave the table and the payments
// cache, so that no payment counts twice. Gives their ids.
QStringList dropDisowned(AppDatabase &db, const QString &centerId, const BackendListing &listing);

} // namespace LocalPaymentRows
