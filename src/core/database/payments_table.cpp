/*
 * Supplies the bodies of the payment rows' conversions and hash, each a single call to a static
 * helper of PaymentsTable.
 */
#include "core/database/payments_table.h"

QString PaymentData::toString() const
{
    return PaymentsTable::rowText(*this);
}

QJsonObject PaymentData::toJson() const
{
    return PaymentsTable::rowJson(*this);
}

size_t qHash(const PaymentData &row, size_t seed)
{
    return PaymentsTable::rowHash(row, seed);
}

QString PaymentsCompanion::toString() const
{
    return PaymentsTable::companionText(*this);
}
