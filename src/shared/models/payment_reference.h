#pragma once

#include <QString>

#include <optional>

// A backend whose add_payment_to_invoice takes no payment id keeps a payment under an id of its
// own. The desk's payment id then travels at the end of the payment's notes ("[ref:<id>]"), so that
// after a lost reply the invoice's rows still say which payment is this desk's. The reference is
// taken off before notes are shown.
namespace PaymentReference {

// `notes` with the reference of `paymentId` at their end.
QString tagged(const std::optional<QString> &notes, const QString &paymentId);
// The payment id that the notes end with, if they do.
std::optional<QString> referenceIn(const std::optional<QString> &notes);
// The notes as written, without a reference; none when nothing else is left.
std::optional<QString> withoutReference(const std::optional<QString> &notes);

} // namespace PaymentReference
