#pragma once

#include <QJsonObject>

#include "shared/models/invoice_models.h"

// Reads the backend's invoice, balance and sibling answers into their value types. Lenient: a
// missing value is 0, an empty text or an empty list, and numbers may arrive as numbers or texts.
namespace InvoiceMapper {

// The answer of get_or_create_student_invoice with the invoice row's discount and notes.
StudentInvoice invoice(const QJsonObject &answer);
// {"total_due", "total_paid", "balance"}.
StudentBalance balance(const QJsonObject &answer);
// {"has_siblings", "sibling_count", "siblings" [{id, name}], "student_name"}.
SiblingInfo siblings(const QJsonObject &answer);

} // namespace InvoiceMapper
