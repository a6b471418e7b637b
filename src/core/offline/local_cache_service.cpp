/*
 * Keeps the current centre's row, id, frozen flag and one user's access as entries in the
 * preferences store, with the row and the access written as compact JSON. Each call goes to the
 * store and nothing is remembered here. Text that does not parse is answered with none or an empty
 * access instead of an exception, so a caller can't tell a damaged entry from an absent one.
 */
#include "core/offline/local_cache_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/offline/center_cache_keys.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

const QString centerDataKey = QStringLiteral("cache_center_data");
const QString centerIdKey = QStringLiteral("cache_center_id");
// Lacks the "cache_" prefix, so the sweep in clearAll() misses it and it has to be removed by
// name.
const QString centerFrozenKey = QStringLiteral("center_is_frozen");
const QString centerAccessKey = QStringLiteral("cache_center_access");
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
    // Valid JSON of another shape, such as a list, also counts as none.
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
    // With no flag stored, the centre counts as not frozen.
    return KeyValueStore::instance().getBool(centerFrozenKey).value_or(false);
}

void LocalCacheService::saveCenterAccess(
    const QString &userId, const QString &centerId, const CachedCenterAccess &access)
{
    // The ids are stored inside the entry and not in its key, so saving for another user or centre
    // replaces the previous entry.
    QJsonObject entry { { QStringLiteral("user_id"), userId }, { QStringLiteral("center_id"), centerId } };
    // An unknown role is left out of the entry, so that reading it back gives none and not an
    // empty text.
    if (access.role)
        entry.insert(QStringLiteral("role"), *access.role);
    // An empty list is still written, as [], and comes back as a known list without permissions;
    // only an unknown one is left out.
    if (access.permissions)
        entry.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(*access.permissions));
    KeyValueStore::instance().setString(
        centerAccessKey, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
}

CachedCenterAccess LocalCacheService::getCenterAccess(const QString &userId, const QString &centerId) const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(centerAccessKey);
    if (!text)
        return {};
    // Text that does not parse gives an empty object here. Its ids then read as empty strings,
    // which differ from any non-empty id asked for, so the answer is an empty access.
    const QJsonObject entry = QJsonDocument::fromJson(text->toUtf8()).object();
    if (entry.value(QStringLiteral("user_id")).toString() != userId
        || entry.value(QStringLiteral("center_id")).toString() != centerId)
        return {};
    CachedCenterAccess access;
    const QJsonValue role = entry.value(QStringLiteral("role"));
    if (role.isString())
        access.role = role.toString();
    const QJsonValue permissions = entry.value(QStringLiteral("permissions"));
    if (permissions.isArray()) {
        QStringList texts;
        for (const QJsonValue &permission : permissions.toArray())
            texts << permission.toString();
        access.permissions = texts;
    }
    return access;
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
    // Last: a database that refuses leaves the preferences' caches emptied all the same.
    CenterCacheKeys::clearDatabaseCaches();
    Console::print(QStringLiteral("🗑️ [Cache] تم مسح كل البيانات المخزنة"));
}
