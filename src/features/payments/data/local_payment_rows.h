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
// After a read of the centre's payments, newest first, begun at `readStartedAt`, which listed
// `listed` back to `oldestListed`: the synced rows written before it that are dated after
// `oldestListed` and that it no longer lists (undone on the backend, or booked by a backend that
// keeps them under an id of its own, which it listed) leave the table and the payments cache, so
// that no payment counts twice. A backend may cap how many rows one read gives, so rows older
// than what it listed are not judged. Gives their ids.
QStringList dropUnlisted(AppDatabase &db, const QString &centerId, const QSet<QString> &listed,
    const QDateTime &oldestListed, const QDateTime &readStartedAt);

} // namespace LocalPaymentRows
