/*
 * Stores a list of JSON objects as compact text in the preferences, beside a second entry with the
 * time of writing. Reading the list does not look at the time, so a caller who cares about
 * freshness asks for it separately.
 */
#include "core/offline/json_list_cache.h"

#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

JsonListCache::JsonListCache(QString key) : m_key(std::move(key)) {}

QString JsonListCache::timestampKey() const
{
    return m_key + QStringLiteral("_timestamp");
}

std::optional<QList<QJsonObject>> JsonListCache::read() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(m_key);
    // A stored "[]" passes this check and gives an empty list, which is a different answer from
    // none.
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FormatException(parseError.errorString());
    if (!document.isArray())
        throw FormatException(QStringLiteral("the cached records are not a list"));
    const QJsonArray array = document.array();
    QList<QJsonObject> items;
    items.reserve(array.size());
    for (const QJsonValue &element : array) {
        // toObject() would turn a number or a text into an empty object, so one wrong element
        // fails the whole read instead.
        if (!element.isObject())
            throw FormatException(QStringLiteral("a cached record is not an object"));
        items.append(element.toObject());
    }
    return items;
}

void JsonListCache::write(const QJsonArray &items) const
{
    KeyValueStore &store = KeyValueStore::instance();
    store.setString(m_key, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
    // Stamped after the list, so that a list that fails to store does not get a new time.
    store.setString(timestampKey(), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
}

std::optional<QDateTime> JsonListCache::writtenAt() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey());
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}

void JsonListCache::clearWrittenAt() const
{
    KeyValueStore::instance().remove(timestampKey());
}
