#include "core/offline/cached_json_list.h"

#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

namespace {

QString timestampKey(const QString &key, const QString &stampKey)
{
    return stampKey.isEmpty() ? key + QStringLiteral("_timestamp") : stampKey;
}

} // namespace

QList<QJsonObject> CachedJsonList::read(const QString &key)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(key);
    if (!text || text->isEmpty())
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FormatException(parseError.errorString());
    if (!document.isArray())
        throw FormatException(QStringLiteral("the cached entry is not a list"));
    const QJsonArray array = document.array();
    QList<QJsonObject> entries;
    entries.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw FormatException(QStringLiteral("a cached record is not an object"));
        entries.append(element.toObject());
    }
    return entries;
}

void CachedJsonList::replace(const QString &key, const QJsonArray &entries)
{
    KeyValueStore::instance().setString(key, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
}

void CachedJsonList::write(const QString &key, const QJsonArray &entries, const QString &stampKey)
{
    replace(key, entries);
    KeyValueStore::instance().setString(timestampKey(key, stampKey), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
}

std::optional<QDateTime> CachedJsonList::writtenAt(const QString &key, const QString &stampKey)
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey(key, stampKey));
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}

void CachedJsonList::forgetWrittenAt(const QString &key)
{
    KeyValueStore::instance().remove(timestampKey(key, {}));
}
