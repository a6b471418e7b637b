#pragma once

#include <QJsonObject>

#include "core/utils/json_write.h"
#include "shared/models/models.h"

// An expense as the expenses cache keeps it (and as a queued expense carries it under "record"):
// the eight camel-case keys, times as ISO-8601 text.
class ExpenseLocalMapper final
{
public:
    ExpenseLocalMapper() = delete;

    static JsonFields toMap(const Expense &expense);
    // Throws JsonReadError for a missing text field, an amount that is not a number or a date
    // that is missing or does not read.
    static Expense fromMap(const QJsonObject &map);
};
