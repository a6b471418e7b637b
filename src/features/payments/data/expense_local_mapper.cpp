/*
 * Converts an expense to a flat map and back, with both enums written by name. Reading is strict
 * about the id, title, amount and dates, where it throws, and lenient about the category and
 * method, where it falls back, so a caller going through a list can drop just the entry that
 * fails.
 */
#include "features/payments/data/expense_local_mapper.h"

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"

JsonFields ExpenseLocalMapper::toMap(const Expense &expense)
{
    return JsonFields {
        { "id", expense.id },
        { "title", expense.title },
        { "amount", expense.amount },
        { "category", enumName(expense.category) },
        { "date", WireFormats::isoDateTime(expense.date) },
        { "method", enumName(expense.method) },
        { "description", JsonWrite::orNull(expense.description) },
        { "createdAt", WireFormats::isoDateTime(expense.createdAt) },
    };
}

Expense ExpenseLocalMapper::fromMap(const QJsonObject &map)
{
    using namespace JsonRead;
    Expense e;
    e.id = requiredText(field(map, QStringLiteral("id")));
    e.title = requiredText(field(map, QStringLiteral("title")));
    const Field amount = field(map, QStringLiteral("amount"));
    // The result of strictReal() is dereferenced below, so an absent amount has to be refused
    // first.
    if (!amount.isPresent())
        throw JsonReadError(QStringLiteral("\"amount\" is missing"));
    e.amount = *strictReal(amount);
    // An unknown category name becomes `other`, which keeps the expense instead of rejecting it.
    e.category = enumFromName<ExpenseCategory>(map.value(QStringLiteral("category")).toString())
                     .value_or(ExpenseCategory::other);
    e.date = requiredDateTime(field(map, QStringLiteral("date")));
    e.method = enumFromName<PaymentMethod>(map.value(QStringLiteral("method")).toString())
                   .value_or(PaymentMethod::cash);
    e.description = strictText(field(map, QStringLiteral("description")));
    e.createdAt = requiredDateTime(field(map, QStringLiteral("createdAt")));
    return e;
}
