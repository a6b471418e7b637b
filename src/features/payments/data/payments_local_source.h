#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "shared/models/models.h"

// The centre's payments as one JSON list in the preferences store ("cached_payments", saved at
// "payments_cache_time"): the payment repository's fast path and offline source. Synchronous, so a
// cache change reads, changes and writes with nothing in between. A cached payment that cannot be
// read is left out with "❌ [PaymentsLocal] Parse Error: " and the error; the others stay.
class PaymentsLocalSource final
{
public:
    static inline const QString cacheKey = QStringLiteral("cached_payments");
    static inline const QString cacheTimeKey = QStringLiteral("payments_cache_time");
    static inline const QString salePaymentsKey = QStringLiteral("material_sale_payment_ids");

    // The readable cached payments; [] when none are cached.
    QList<Payment> getPayments() const;
    // The same list read on a worker thread: a large centre's cache holds the UI thread too long.
    QCoro::Task<QList<Payment>> getPaymentsOffThread() const;
    // Replaces the cached list and stamps the time (unless `renewTime` is false: a change that
    // must not pass the list off as freshly read); a failing store throws.
    void savePayments(const QList<Payment> &payments, bool renewTime = true) const;
    std::optional<QDateTime> getLastCacheTime() const;
    // The next read goes past the cache to the backend.
    void markStale() const;

    // The ids of the payments for teaching materials sold here: money of a sale, never tuition,
    // so they stay with this machine's payments and are never booked on an invoice.
    QSet<QString> salePaymentIds() const;
    void markSalePayment(const QString &paymentId) const;
    void forgetSalePayment(const QString &paymentId) const;
};
