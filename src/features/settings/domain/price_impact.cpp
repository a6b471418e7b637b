/*
 * Reads the simulation's JSON answer into a PriceImpact; the initialisers are positional, so they
 * must follow the struct's member order.
 */
#include "features/settings/domain/price_impact.h"

#include "core/utils/json_read.h"

PriceImpact PriceImpact::fromMap(const QJsonObject &map)
{
    return PriceImpact {
        JsonRead::wholeNumber(JsonRead::field(map, QStringLiteral("impacted_invoices"))),
        JsonRead::number(JsonRead::field(map, QStringLiteral("revenue_difference"))),
        JsonRead::textList(JsonRead::field(map, QStringLiteral("sample_students"))),
    };
}
