/*
 * Reads one key of a JSON map as the asked kind and turns a strict reader's failure into none, so
 * a caller can fall back with value_or instead of catching errors. Each reader looks the key up
 * and applies its conversion inside one shared wrapper; the list reader adds a check of the
 * elements.
 */
#include "features/dashboard/data/summary_map_read.h"

#include "core/utils/json_read.h"

namespace {

// The strict reader's answer, with a value of another kind taken as absent.
template<typename Read> auto orAbsent(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonReadError &) {
        // JsonReadError alone is caught; another exception passes on to the caller.
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> SummaryMapRead::text(const QJsonObject &map, const QString &key)
{
    return orAbsent([&] { return JsonRead::strictText(JsonRead::field(map, key)); });
}

std::optional<bool> SummaryMapRead::flag(const QJsonObject &map, const QString &key)
{
    return orAbsent([&] { return JsonRead::strictBool(JsonRead::field(map, key)); });
}

std::optional<double> SummaryMapRead::real(const QJsonObject &map, const QString &key)
{
    return orAbsent([&] { return JsonRead::strictReal(JsonRead::field(map, key)); });
}

std::optional<qint64> SummaryMapRead::whole(const QJsonObject &map, const QString &key)
{
    return orAbsent([&] { return JsonRead::truncatedWhole(JsonRead::field(map, key)); });
}

std::optional<QJsonObject> SummaryMapRead::object(const QJsonObject &map, const QString &key)
{
    return orAbsent([&] { return JsonRead::strictObject(JsonRead::field(map, key)); });
}

std::optional<QStringList> SummaryMapRead::texts(const QJsonObject &map, const QString &key)
{
    const std::optional<QJsonArray> list
        = orAbsent([&] { return JsonRead::strictArray(JsonRead::field(map, key)); });
    if (!list)
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : *list) {
        // One element of another kind drops the whole list: ["a", 1] gives none, while [] gives an
        // empty list.
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}
