/*
 * Holds the fee desk's calculations as free functions without state: what a card costs, what a tap
 * books, which payments count as today's and which price starts selected. The current time is
 * passed in, and days are compared in local time.
 */
#include "features/payments/bloc/quick_fee_rules.h"

#include <algorithm>
#include <cmath>

#include "features/payments/data/payment_repository.h"

namespace QuickFeeRules {

// A set monthly price wins, even 0. Otherwise 8 sessions at 50 make 400.
double monthlyAmountOf(const CoursePrice &price)
{
    return price.monthlyPrice ? *price.monthlyPrice : price.sessionPrice * double(price.sessionsPerMonth);
}

std::optional<InvoiceItem> invoiceItemFor(
    const std::optional<StudentInvoice> &invoice, const std::optional<CoursePrice> &price)
{
    if (!invoice || !price)
        return std::nullopt;
    return invoice->itemOf(price->subjectName);
}

// The invoice's amount for the subject goes before the price list: with a price of 400 and an item
// of 200 the card shows 200. An item without an amount falls back to the price.
double monthlyCardAmount(
    const std::optional<CoursePrice> &price, const std::optional<StudentInvoice> &invoice)
{
    if (!price)
        return 0;
    const std::optional<InvoiceItem> item = invoiceItemFor(invoice, price);
    if (item && item->amount)
        return *item->amount;
    return monthlyAmountOf(*price);
}

bool isProRated(const std::optional<CoursePrice> &price, const std::optional<StudentInvoice> &invoice)
{
    const std::optional<InvoiceItem> item = invoiceItemFor(invoice, price);
    return item && item->prorationFactor && *item->prorationFactor < 1;
}

std::optional<double> typedAmount(const QString &text)
{
    // Empty text or "12abc" fails to parse and gives none, so the card's amount stands. "inf" and
    // "nan" do parse, hence the finite check.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double amountToRecord(PaymentItemType type, const CoursePrice &price,
    const std::optional<StudentInvoice> &invoice, const QString &typed)
{
    double amount = type == PaymentItemType::monthlySubscription ? monthlyCardAmount(price, invoice)
                                                                 : price.sessionPrice;
    // A typed 0 or negative number replaces the amount too; the caller has to refuse it, as
    // _record does.
    if (const std::optional<double> replacement = typedAmount(typed))
        amount = *replacement;
    return amount;
}

double shownAmount(const Payment &payment)
{
    return payment.paidAmount > 0 ? payment.paidAmount : payment.amount;
}

// A payment with neither date falls back to `now`, so todaysReceived counts it as today's.
QDateTime dateOf(const Payment &payment, const QDateTime &now)
{
    if (payment.paidDate)
        return *payment.paidDate;
    if (payment.dueDate)
        return *payment.dueDate;
    return now;
}

QList<Payment> todaysReceived(QList<Payment> payments, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    payments.removeIf([&](const Payment &payment) {
        return PaymentRepository::isCharge(payment) || dateOf(payment, now).toLocalTime().date() != today;
    });
    // Newest first; payments with equal times keep their incoming order.
    std::stable_sort(payments.begin(), payments.end(),
        [&](const Payment &a, const Payment &b) { return dateOf(a, now) > dateOf(b, now); });
    return payments;
}

QSet<QString> paidStudentIds(const QList<Payment> &payments, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    QSet<QString> ids;
    for (const Payment &payment : payments) {
        if (PaymentRepository::isCharge(payment))
            continue;
        const std::optional<QDateTime> at = payment.paidDate ? payment.paidDate : payment.dueDate;
        // Unlike in dateOf, an undated payment is skipped and marks nobody as paid.
        if (!at)
            continue;
        const QDate day = at->toLocalTime().date();
        // On the 20th, a subscription paid on the 3rd still marks its student, while a single
        // session from the 3rd does not.
        const bool subscriptionThisMonth = payment.notes && payment.notes->contains(QStringLiteral("اشتراك"))
            && day.year() == today.year() && day.month() == today.month();
        if (subscriptionThisMonth || day == today)
            ids.insert(payment.studentId);
    }
    return ids;
}

std::optional<CoursePrice> preselection(const QList<CoursePrice> &validPrices,
    const std::optional<QString> &subjectName, const std::optional<QString> &teacherId)
{
    if (validPrices.isEmpty())
        return std::nullopt;
    if (subjectName) {
        // A given teacher skips the name match and yields the first valid price, as does a subject
        // that matches none.
        if (!teacherId) {
            for (const CoursePrice &price : validPrices) {
                if (price.subjectName == *subjectName)
                    return price;
            }
        }
        return validPrices.first();
    }
    // With no subject asked for, only a sole price is selected; among several the user chooses.
    if (validPrices.size() == 1)
        return validPrices.first();
    return std::nullopt;
}

} // namespace QuickFeeRules
