/*
 * Reads the subjects and sessions offered for payment items from JSON maps, bringing ids to text
 * whether they came as texts or numbers.
 */
#include "features/payments/domain/payment_item_options.h"

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"

namespace {

// A text, or a number in its text form; anything else is none.
std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return WireFormats::realText(value.toDouble());
    return std::nullopt;
}

} // namespace

PaymentSubjectOption PaymentSubjectOption::fromMap(const QJsonObject &map)
{
    // A missing id becomes an empty string, while a missing teacher id stays none. The names use
    // toString alone, so a name sent as a number reads empty.
    return PaymentSubjectOption {
        textOf(map.value(QStringLiteral("id"))).value_or(QString()),
        map.value(QStringLiteral("name")).toString(),
        textOf(map.value(QStringLiteral("teacher_id"))),
        map.value(QStringLiteral("teacher_name")).toString(),
        JsonRead::number(JsonRead::field(map, QStringLiteral("price"))),
    };
}

PaymentSessionOption PaymentSessionOption::fromMap(const QJsonObject &map)
{
    // The subject id stays none when absent, unlike the session's own id. A date that is not a
    // text reaches the parser as an empty string.
    return PaymentSessionOption {
        textOf(map.value(QStringLiteral("id"))).value_or(QString()),
        textOf(map.value(QStringLiteral("subject_id"))),
        WireFormats::parseIsoDateTime(map.value(QStringLiteral("date")).toString()),
        textOf(map.value(QStringLiteral("status"))),
    };
}
