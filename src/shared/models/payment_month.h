#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

struct Payment;

// The month a payment is billed to. Its invoice, its place in the revenue chart and the invoice a
// queued payment is sent to all follow this one rule.
namespace PaymentMonth {

// The first day of the month of a "YYYY-MM" key (month 01 to 12); none for any other text.
std::optional<QDate> parseKey(QStringView key);
// "YYYY-MM" of the date's month.
QString key(QDate date);
// The payment's month key when it reads as one, else the local month of its paid date; the first
// day of that month, or none when the payment has neither.
std::optional<QDate> of(const Payment &payment);

} // namespace PaymentMonth
