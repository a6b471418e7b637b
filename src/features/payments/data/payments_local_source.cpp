#include "features/payments/data/payments_local_source.h"

#include <QJsonArray>

#include "core/offline/cached_json_list.h"
#include "features/payments/data/payment_local_mapper.h"
#include "platform/key_value_store.h"

QList<Payment> PaymentsLocalSource::getPayments() const
{
    QList<Payment> payments;
    CachedJsonList::readEach(cacheKey, QStringLiteral("PaymentsLocal"),
                             [&](const QJsonObject &entry) { payments.append(_PaymentLocalMapper::fromMap(entry)); });
    return payments;
}

void PaymentsLocalSource::savePayments(const QList<Payment> &payments, bool renewTime) const
{
    QJsonArray entries;
    for (const Payment &payment : payments)
        entries.append(_PaymentLocalMapper::toMap(payment).toObject());
    if (renewTime)
        CachedJsonList::write(cacheKey, entries, cacheTimeKey);
    else
        CachedJsonList::replace(cacheKey, entries);
}

std::optional<QDateTime> PaymentsLocalSource::getLastCacheTime() const
{
    return CachedJsonList::writtenAt(cacheKey, cacheTimeKey);
}

void PaymentsLocalSource::markStale() const
{
    KeyValueStore::instance().remove(cacheTimeKey);
}
