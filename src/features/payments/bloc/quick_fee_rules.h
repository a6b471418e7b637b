#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "shared/models/invoice_models.h"
#include "shared/models/models.h"
#include "shared/models/payment_models.h"
#include "shared/models/pricing_models.h"

// The desk's arithmetic and its reading of payments and invoices, apart from any widget.
namespace QuickFeeRules {

// The monthly price, else the session price times the sessions of a month.
double monthlyAmountOf(const CoursePrice &price);

// The invoice's first line of the price's subject.
std::optional<InvoiceItem> invoiceItemFor(
    const std::optional<StudentInvoice> &invoice, const std::optional<CoursePrice> &price);
// What the monthly card books before anything is typed: the invoice item's amount when it has
// one, else the price's monthly amount; 0 without a price.
double monthlyCardAmount(
    const std::optional<CoursePrice> &price, const std::optional<StudentInvoice> &invoice);
// The invoice item has a proration factor below 1: the student joined after the month began.
bool isProRated(const std::optional<CoursePrice> &price, const std::optional<StudentInvoice> &invoice);

// A typed amount with blanks around it ignored, a sign and an exponent allowed; none for text
// that is no finite number.
std::optional<double> typedAmount(const QString &text);
// The amount a tap on a card records: the card's amount, replaced by a typed number.
double amountToRecord(PaymentItemType type, const CoursePrice &price,
    const std::optional<StudentInvoice> &invoice, const QString &typed);

// The money a payment brought in: the paid amount when above 0, else the amount.
double shownAmount(const Payment &payment);
// The paid date, else the due date, else `now`.
QDateTime dateOf(const Payment &payment, const QDateTime &now);
// Money received today (charges, which bring in nothing, left out), newest first.
QList<Payment> todaysReceived(QList<Payment> payments, const QDateTime &now);
// Students who paid today, or paid a subscription ("اشتراك" in the notes) this month. A charge is
// not a payment.
QSet<QString> paidStudentIds(const QList<Payment> &payments, const QDateTime &now);

// The price to select after the prices were loaded: the price of `subjectName` (matched only
// without a teacher), else the first; without a subject name the only price. None keeps the
// current selection.
std::optional<CoursePrice> preselection(const QList<CoursePrice> &validPrices,
    const std::optional<QString> &subjectName, const std::optional<QString> &teacherId);

} // namespace QuickFeeRules
