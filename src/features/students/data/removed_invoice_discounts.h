#pragma once

#include <QString>

// The invoices whose discount a user removed on this machine: the student's standing discount is
// not put back on them when they load again. Kept under "cache_" keys, so a change of centre
// forgets them with the other caches.
namespace RemovedInvoiceDiscounts {

bool contains(const QString &invoiceId);
void remember(const QString &invoiceId);

} // namespace RemovedInvoiceDiscounts
