/*
 * Turns the backend's account answer into value rows: the two totals, then a row for each
 * enrolment and payment in the order they came, with no entry skipped.
 */
#include "features/payments/domain/account_statement.h"

#include "core/utils/json_read.h"

namespace {

double number(const QJsonObject &map, const QString &key)
{
    return JsonRead::number(JsonRead::field(map, key));
}

QList<QJsonObject> mapsOf(const QJsonObject &map, const QString &key)
{
    QList<QJsonObject> maps;
    // A value that is not a list gives no entries, and an entry that is not an object becomes an
    // empty map, so [5, {}] yields two empty maps.
    for (const QJsonValue &entry : map.value(key).toArray())
        maps.append(entry.toObject());
    return maps;
}

} // namespace

AccountStatement AccountStatement::fromMap(const QJsonObject &map)
{
    AccountStatement statement;
    statement.totalPaid = number(map, QStringLiteral("total_paid"));
    statement.totalDue = number(map, QStringLiteral("total_due"));
    for (const QJsonObject &enrolment : mapsOf(map, QStringLiteral("enrollments"))) {
        const QJsonObject group = enrolment.value(QStringLiteral("groups")).toObject();
        // Filled by position, so the order must follow the struct's fields. The course is looked
        // up inside the group: without "groups" both names are lost but the fee is kept.
        statement.enrolments.append(StatementEnrolment {
            JsonRead::text(JsonRead::field(group, QStringLiteral("group_name"))),
            JsonRead::text(
                JsonRead::firstPath(group, { { QStringLiteral("courses"), QStringLiteral("name") } })),
            number(enrolment, QStringLiteral("calculated_fee")),
        });
    }
    for (const QJsonObject &payment : mapsOf(map, QStringLiteral("payments"))) {
        statement.payments.append(StatementPayment {
            number(payment, QStringLiteral("amount")),
            number(payment, QStringLiteral("paid_amount")),
            JsonRead::dateTime(JsonRead::field(payment, QStringLiteral("created_at"))),
        });
    }
    // Equality compares this too, so statements with equal figures still differ when another key
    // does.
    statement.answer = map;
    return statement;
}
