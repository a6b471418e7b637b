/*
 * Reads and writes the payments cache and the set of sale payment ids, both held as JSON text in
 * the preferences store. The payments pass through PaymentLocalMapper in both directions, while
 * CachedJsonList does the storing and keeps the list's time stamp under a separate key. That
 * separation lets a caller change the list without renewing its time, or drop the time without
 * losing the list. The sale ids have a key of their own, so replacing the cached payments leaves
 * them alone.
 */
#include "features/payments/data/payments_local_source.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/offline/cached_json_list.h"
#include "core/offline/cached_json_list_off_thread.h"
#include "features/payments/data/payment_local_mapper.h"
#include "platform/key_value_store.h"

QList<Payment> PaymentsLocalSource::getPayments() const
{
    QList<Payment> payments;
    CachedJsonList::readEach(cacheKey, QStringLiteral("PaymentsLocal"),
        [&](const QJsonObject &entry) { payments.append(PaymentLocalMapper::fromMap(entry)); });
    return payments;
}

QCoro::Task<QList<Payment>> PaymentsLocalSource::getPaymentsOffThread() const
{
    QList<Payment> payments = co_await CachedJsonList::readEachOffThread<Payment>(
        cacheKey, QStringLiteral("PaymentsLocal"), &PaymentLocalMapper::fromMap);
    co_return payments;
}

void PaymentsLocalSource::savePayments(const QList<Payment> &payments, bool renewTime) const
{
    QJsonArray entries;
    for (const Payment &payment : payments)
        entries.append(PaymentLocalMapper::toMap(payment).toObject());
    // replace is given no time key, so a local edit does not make an old list look newly fetched.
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
    // Removes only the time stamp; the cached list stays and getPayments can still read it.
    KeyValueStore::instance().remove(cacheTimeKey);
}

namespace {

void storeSalePaymentIds(const QSet<QString> &ids)
{
    // An empty set is stored as no key at all, which salePaymentIds reads back as an empty set.
    if (ids.isEmpty()) {
        KeyValueStore::instance().remove(PaymentsLocalSource::salePaymentsKey);
        return;
    }
    QJsonArray list;
    for (const QString &id : ids)
        list.append(id);
    KeyValueStore::instance().setString(PaymentsLocalSource::salePaymentsKey,
        QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

} // namespace

QSet<QString> PaymentsLocalSource::salePaymentIds() const
{
    QSet<QString> ids;
    const std::optional<QString> text = KeyValueStore::instance().getString(salePaymentsKey);
    if (!text)
        return ids;
    for (const QJsonValue &id : QJsonDocument::fromJson(text->toUtf8()).array()) {
        // Entries that are not text are skipped, and text that is no JSON array yields no ids.
        if (id.isString())
            ids.insert(id.toString());
    }
    return ids;
}

void PaymentsLocalSource::markSalePayment(const QString &paymentId) const
{
    QSet<QString> ids = salePaymentIds();
    ids.insert(paymentId);
    storeSalePaymentIds(ids);
}

void PaymentsLocalSource::forgetSalePayment(const QString &paymentId) const
{
    QSet<QString> ids = salePaymentIds();
    // remove tells whether the id was in the set, so an unknown id costs no write.
    if (ids.remove(paymentId))
        storeSalePaymentIds(ids);
}
