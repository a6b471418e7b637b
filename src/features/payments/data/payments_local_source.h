#pragma once

#include <QDateTime>
#include <QList>

#include <optional>

#include "features/payments/data/cached_json_list.h"
#include "shared/models/models.h"

// The centre's payments as one JSON list in the preferences store ("cached_payments", saved at
// "payments_cache_time"): the payment repository's fast path and offline source. Synchronous, so a
// cache change reads, changes and writes with nothing in between.
class PaymentsLocalSource final
{
public:
    // The readable cached payments; [] when none are cached.
    QList<Payment> getPayments() const;
    // Replaces the cached list and stamps the time (unless `renewTime` is false: a change that
    // must not pass the list off as freshly read); a failing store throws.
    void savePayments(const QList<Payment> &payments, bool renewTime = true) const;
    std::optional<QDateTime> getLastCacheTime() const;
    // The next read goes past the cache to the backend.
    void markStale() const;

private:
    CachedJsonList m_list{QStringLiteral("cached_payments"), QStringLiteral("payments_cache_time"),
                          QStringLiteral("PaymentsLocal")};
};
