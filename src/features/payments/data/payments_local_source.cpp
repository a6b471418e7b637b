#include "features/payments/data/payments_local_source.h"

#include "features/payments/data/payment_local_mapper.h"

QList<Payment> PaymentsLocalSource::getPayments() const
{
    return m_list.read<Payment>(&_PaymentLocalMapper::fromMap);
}

void PaymentsLocalSource::savePayments(const QList<Payment> &payments, bool renewTime) const
{
    QList<QJsonObject> elements;
    elements.reserve(payments.size());
    for (const Payment &payment : payments)
        elements.append(_PaymentLocalMapper::toMap(payment).toObject());
    m_list.save(elements, renewTime);
}

std::optional<QDateTime> PaymentsLocalSource::getLastCacheTime() const
{
    return m_list.savedAt();
}

void PaymentsLocalSource::markStale() const
{
    m_list.markStale();
}
