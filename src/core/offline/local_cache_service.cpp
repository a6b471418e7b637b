#include "core/offline/local_cache_service.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

const QString centerDataKey = QStringLiteral("cache_center_data");
const QString centerIdKey = QStringLiteral("cache_center_id");
const QString centerFrozenKey = QStringLiteral("center_is_frozen");
const QString cachePrefix = QStringLiteral("cache_");

} // namespace

LocalCacheService &LocalCacheService::instance()
{
    static LocalCacheService service;
    return service;
}

void LocalCacheService::initialize()
{
    KeyValueStore::instance();
    Console::print(QStringLiteral("💾 [Cache] تم تهيئة خدمة التخزين المحلي"));
}

void LocalCacheService::saveCenterData(const QJsonObject &centerData)
{
    KeyValueStore::instance().setString(
        centerDataKey, QString::fromUtf8(QJsonDocument(centerData).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> LocalCacheService::getCenterData() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(centerDataKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void LocalCacheService::saveCenterId(const QString &centerId)
{
    KeyValueStore::instance().setString(centerIdKey, centerId);
}

std::optional<QString> LocalCacheService::getCenterId() const
{
    return KeyValueStore::instance().getString(centerIdKey);
}

void LocalCacheService::setCenterFrozen(bool frozen)
{
    KeyValueStore::instance().setBool(centerFrozenKey, frozen);
}

bool LocalCacheService::isCenterFrozen() const
{
    return KeyValueStore::instance().getBool(centerFrozenKey).value_or(false);
}

void LocalCacheService::clearAll()
{
    KeyValueStore &store = KeyValueStore::instance();
    const QStringList keys = store.keys();
    for (const QString &key : keys) {
        if (key.startsWith(cachePrefix))
            store.remove(key);
    }
    store.remove(centerIdKey);
    // The frozen flag belongs to the cached centre: left behind, the next centre signed in on this
    // machine would start on the frozen-centre screen until its first synchronisation.
    store.remove(centerFrozenKey);
    Console::print(QStringLiteral("🗑️ [Cache] تم مسح كل البيانات المخزنة"));
}
