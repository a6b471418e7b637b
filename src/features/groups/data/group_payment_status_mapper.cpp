/*
 * Turns one JSON row into a GroupPaymentStatus, field by field, without refusing a row whose
 * values are missing or of another type.
 */
#include "features/groups/data/group_payment_status_mapper.h"

#include "core/utils/json_read.h"

namespace GroupPaymentStatusMapper {

GroupPaymentStatus row(const QJsonObject &row)
{
    GroupPaymentStatus status;
    const QJsonValue studentId = row.value(QStringLiteral("student_id"));
    // A null or non-text value leaves the field as GroupPaymentStatus initialises it.
    if (studentId.isString())
        status.studentId = studentId.toString();
    const QJsonValue invoiceStatus = row.value(QStringLiteral("invoice_status"));
    if (invoiceStatus.isString())
        status.invoiceStatus = invoiceStatus.toString();
    status.totalAmount = JsonRead::number(JsonRead::field(row, QStringLiteral("total_amount")));
    status.remaining = JsonRead::number(JsonRead::field(row, QStringLiteral("remaining")));
    return status;
}

} // namespace GroupPaymentStatusMapper
