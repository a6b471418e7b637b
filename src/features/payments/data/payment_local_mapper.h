#pragma once

#include <QJsonObject>

#include "core/utils/json_write.h"
#include "shared/models/models.h"

// A payment as the payments cache keeps it (and as a queued payment change carries it under
// "record"): the fourteen camel-case keys, times as ISO-8601 text.
class PaymentLocalMapper final
{
public:
    PaymentLocalMapper() = delete;

    static JsonFields toMap(const Payment &payment);
    // Throws JsonReadError for a missing text field, an amount that is not a number or a present
    // date that does not read.
    static Payment fromMap(const QJsonObject &map);
};
