/*
 * Turns a payment into the flat JSON map kept by the cache and the sync queue, and back. The two
 * directions share their key names and enum names, so a change to one needs the same change in the
 * other, and maps already stored must still read.
 */
#include "features/payments/data/payment_local_mapper.h"

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"

namespace {

// An absent time is written as an explicit null, so the key is present in every map.
QJsonValue isoOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::isoDateTime(*value)) : QJsonValue(QJsonValue::Null);
}

// Has no default: an amount that is not there throws instead of passing as 0, which would read as
// no money.
double requiredReal(const JsonRead::Field &field)
{
    const std::optional<double> value = JsonRead::strictReal(field);
    if (!value)
        throw JsonReadError(QStringLiteral("\"%1\" is missing").arg(field.key));
    return *value;
}

} // namespace

JsonFields PaymentLocalMapper::toMap(const Payment &payment)
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", payment.id },
        { "studentId", payment.studentId },
        { "studentName", payment.studentName },
        { "amount", payment.amount },
        { "paidAmount", payment.paidAmount },
        { "method", enumName(payment.method) },
        { "status", enumName(payment.status) },
        { "month", payment.month },
        { "dueDate", isoOrNull(payment.dueDate) },
        { "paidDate", isoOrNull(payment.paidDate) },
        { "notes", orNull(payment.notes) },
        { "receiptNumber", orNull(payment.receiptNumber) },
        { "monthYear", orNull(payment.monthYear) },
        { "isOverdue", payment.isOverdue },
    };
}

Payment PaymentLocalMapper::fromMap(const QJsonObject &map)
{
    using namespace JsonRead;
    Payment p;
    p.id = requiredText(field(map, QStringLiteral("id")));
    p.studentId = requiredText(field(map, QStringLiteral("studentId")));
    p.studentName = requiredText(field(map, QStringLiteral("studentName")));
    p.amount = requiredReal(field(map, QStringLiteral("amount")));
    p.paidAmount = requiredReal(field(map, QStringLiteral("paidAmount")));
    // An unknown method or status name does not throw, unlike a missing text or amount: the
    // payment still loads, as cash or as pending.
    p.method = enumFromName<PaymentMethod>(map.value(QStringLiteral("method")).toString())
                   .value_or(PaymentMethod::cash);
    p.status = enumFromName<PaymentStatus>(map.value(QStringLiteral("status")).toString())
                   .value_or(PaymentStatus::pending);
    p.month = requiredText(field(map, QStringLiteral("month")));
    p.dueDate = strictDateTime(field(map, QStringLiteral("dueDate")));
    p.paidDate = strictDateTime(field(map, QStringLiteral("paidDate")));
    p.notes = strictText(field(map, QStringLiteral("notes")));
    p.receiptNumber = strictText(field(map, QStringLiteral("receiptNumber")));
    p.monthYear = strictText(field(map, QStringLiteral("monthYear")));
    // A map without the flag reads as not overdue.
    p.isOverdue = strictBool(field(map, QStringLiteral("isOverdue"))).value_or(false);
    return p;
}
