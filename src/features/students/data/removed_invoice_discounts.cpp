/*
 * Keeps one boolean per invoice in the key-value store; an empty id is neither stored nor found,
 * as all such invoices would share the bare prefix as their key.
 */
#include "features/students/data/removed_invoice_discounts.h"

#include "platform/key_value_store.h"

namespace {

QString keyOf(const QString &invoiceId)
{
    return QStringLiteral("cache_invoice_discount_removed_") + invoiceId;
}

} // namespace

bool RemovedInvoiceDiscounts::contains(const QString &invoiceId)
{
    return !invoiceId.isEmpty() && KeyValueStore::instance().getBool(keyOf(invoiceId)).value_or(false);
}

void RemovedInvoiceDiscounts::remember(const QString &invoiceId)
{
    if (!invoiceId.isEmpty())
        KeyValueStore::instance().setBool(keyOf(invoiceId), true);
}
