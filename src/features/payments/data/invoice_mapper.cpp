/*
 * Builds the invoice, balance and sibling values from the backend's JSON, field by field. Small
 * helpers look up a key and apply a default, itemOf() and paymentOf() build the nested entries,
 * and the three public functions put the results together. Amounts are taken as sent; none is
 * calculated from the others here.
 */
#include "features/payments/data/invoice_mapper.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

#include "core/utils/json_read.h"

namespace {

// The fallback is for a field without usable text, as with a payment that names no method and is
// read as "cash".
QString text(const QJsonObject &map, const char *key, const QString &fallback = {})
{
    return JsonRead::text(JsonRead::field(map, QLatin1String(key)), fallback);
}

double number(const QJsonObject &map, const char *key)
{
    return JsonRead::number(JsonRead::field(map, QLatin1String(key)));
}

// None when the value is absent or no number.
std::optional<double> optionalNumber(const QJsonObject &map, const char *key)
{
    // NaN serves as the mark for "no number", since JSON itself has no NaN: a sent 0 stays 0,
    // while an absent value comes back as NaN and becomes none.
    const double value = JsonRead::number(
        JsonRead::field(map, QLatin1String(key)), std::numeric_limits<double>::quiet_NaN());
    return std::isnan(value) ? std::nullopt : std::optional(value);
}

// An absent amount or factor stays none instead of turning into 0, so a reader of the item can
// tell the two apart.
InvoiceItem itemOf(const QJsonObject &item)
{
    return InvoiceItem {
        .courseName = JsonRead::optionalText(JsonRead::field(item, QStringLiteral("course_name"))),
        .groupName = text(item, "group_name"),
        .amount = optionalNumber(item, "amount"),
        .prorationFactor = optionalNumber(item, "proration_factor"),
    };
}

InvoicePayment paymentOf(const QJsonObject &payment)
{
    return InvoicePayment {
        .id = text(payment, "id"),
        .method = text(payment, "method", QStringLiteral("cash")),
        .amount = number(payment, "amount"),
        .paidAt = JsonRead::dateTime(JsonRead::field(payment, QStringLiteral("paid_at"))),
    };
}

} // namespace

namespace InvoiceMapper {

StudentInvoice invoice(const QJsonObject &answer)
{
    StudentInvoice invoice;
    invoice.invoiceId = text(answer, "invoice_id");
    invoice.id = text(answer, "id");
    // Falls back to the status a new StudentInvoice starts with, so that default is set in the
    // type alone.
    invoice.status = text(answer, "status", invoice.status);
    invoice.totalAmount = number(answer, "total_amount");
    invoice.paidAmount = number(answer, "paid_amount");
    invoice.remaining = number(answer, "remaining");
    invoice.discountAmount = number(answer, "discount_amount");
    invoice.notes = text(answer, "notes");
    // toArray() gives an empty array for a missing value or one that is no list, so the loop then
    // adds nothing.
    for (const QJsonValue &item : answer.value(QStringLiteral("items")).toArray())
        invoice.items.append(itemOf(item.toObject()));
    for (const QJsonValue &payment : answer.value(QStringLiteral("payments")).toArray()) {
        // A payments list of {"id":"p1"} and null gives one payment, not a second one of amount 0.
        if (payment.isObject())
            invoice.payments.append(paymentOf(payment.toObject()));
    }
    return invoice;
}

StudentBalance balance(const QJsonObject &answer)
{
    return StudentBalance {
        .totalDue = number(answer, "total_due"),
        .totalPaid = number(answer, "total_paid"),
        .balance = number(answer, "balance"),
    };
}

SiblingInfo siblings(const QJsonObject &answer)
{
    SiblingInfo info;
    // Only a JSON true counts; the number 1 or the text "true" reads as false.
    info.hasSiblings = answer.value(QStringLiteral("has_siblings")).toBool(false);
    // The count comes from its own field and is not compared with the length of the list read
    // below.
    info.siblingCount = int(JsonRead::wholeNumber(JsonRead::field(answer, QStringLiteral("sibling_count"))));
    for (const QJsonValue &value : answer.value(QStringLiteral("siblings")).toArray()) {
        const QJsonObject sibling = value.toObject();
        info.siblings.append(Sibling { .id = text(sibling, "id"), .name = text(sibling, "name") });
    }
    info.studentName = text(answer, "student_name");
    return info;
}

} // namespace InvoiceMapper
