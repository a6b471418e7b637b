/*
 * Collects JSON fields as a list of key and value pairs that keeps the order in which keys were
 * first inserted, and converts it to a QJsonObject on request. Lookups scan the list from the
 * start, which suits small rows. The orNull overloads turn missing optionals into JSON null.
 */
#include "core/utils/json_write.h"

JsonFields::JsonFields(std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    // Going through insert keeps keys unique: a repeated key holds its first place and its last
    // value.
    for (const auto &[key, value] : fields)
        insert(key, value);
}

void JsonFields::insert(const QString &key, const QJsonValue &value)
{
    for (auto &field : m_fields) {
        if (field.first == key) {
            field.second = value;
            return;
        }
    }
    m_fields.append({ key, value });
}

bool JsonFields::contains(const QString &key) const
{
    for (const auto &field : m_fields) {
        if (field.first == key)
            return true;
    }
    return false;
}

QJsonValue JsonFields::value(const QString &key) const
{
    for (const auto &field : m_fields) {
        if (field.first == key)
            return field.second;
    }
    // Undefined sets a key that was never inserted apart from one stored as null.
    return QJsonValue(QJsonValue::Undefined);
}

QStringList JsonFields::keys() const
{
    QStringList keys;
    keys.reserve(m_fields.size());
    for (const auto &field : m_fields)
        keys.append(field.first);
    return keys;
}

QJsonObject JsonFields::toObject() const
{
    // QJsonObject orders its members by key, so insertion order is lost here; keys() still gives
    // it.
    QJsonObject object;
    for (const auto &[key, value] : m_fields)
        object.insert(key, value);
    return object;
}

namespace JsonWrite {

QJsonValue orNull(const std::optional<QString> &value)
{
    // Only a missing value becomes null; an empty text stays an empty text.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue orNull(const std::optional<qint64> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace JsonWrite
