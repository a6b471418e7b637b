/*
 * Keeps the centre's prices and staff users as cached JSON lists, so they can be read back without
 * the backend. Saving turns records into JSON and writes the array under a key made for the
 * centre; reading composes the same key and rebuilds the records through their fromJson. Prices
 * are keyed by the centre the caller names, users by the current centre of CenterScope.
 */
#include "features/settings/data/settings_local_source.h"

#include <QJsonArray>

#include <exception>

#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "core/utils/wire_formats.h"
#include "platform/console.h"

namespace {

// Part of the stored format: with another key, lists already on the machine are no longer found.
const QString pricesKey = QStringLiteral("cache_settings_course_prices");
const QString usersKey = QStringLiteral("cache_settings_users");

// The cached records of `key` read by `fromJson`; [] with a console line when they do not read.
template<typename T>
QList<T> readList(const QString &key, T (*fromJson)(const QJsonObject &), const QString &failureLine)
{
    // All or nothing: one record whose fromJson throws discards the whole list, including those
    // already read. The caller gets an empty list and can't tell it from an empty cache.
    try {
        QList<T> records;
        for (const QJsonObject &entry : CachedJsonList::read(key))
            records.append(fromJson(entry));
        return records;
    } catch (const std::exception &error) {
        Console::print(failureLine + QString::fromUtf8(error.what()));
        return {};
    }
}

} // namespace

// With base "cache_settings_users" and centre "c1" the key is "cache_settings_users_c1"; without a
// centre it is the base key alone.
QString SettingsLocalSource::_composeKey(const QString &baseKey, const std::optional<QString> &centerId)
{
    // Only an absent id falls back to the current centre; one that is given but empty leads to the
    // base key.
    const std::optional<QString> chosen = centerId ? centerId : CenterScope::currentCenterId();
    return chosen && !chosen->isEmpty() ? baseKey + QLatin1Char('_') + *chosen : baseKey;
}

JsonFields SettingsLocalSource::_priceToMap(const CoursePrice &price)
{
    JsonFields map = price.toJson();
    // These inserts come after toJson so that the cached record has these fields, with the
    // teacher's name stored as null.
    map.insert(QStringLiteral("teacher_name"), QJsonValue::Null);
    map.insert(QStringLiteral("created_at"), WireFormats::isoDateTime(price.createdAt));
    map.insert(QStringLiteral("updated_at"), WireFormats::isoDateTime(price.updatedAt));
    return map;
}

// The names written here must match those CenterUser::fromJson reads, or a field is lost on the
// way through the cache.
JsonFields SettingsLocalSource::_userToMap(const CenterUser &user)
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", user.id },
        { "full_name", user.fullName },
        { "email", orNull(user.email) },
        { "phone", user.phone },
        { "role", user.role },
        { "is_active", user.isActive },
        { "avatar_url", orNull(user.avatarUrl) },
    };
}

void SettingsLocalSource::saveCoursePrices(const QString &centerId, const QList<CoursePrice> &prices) const
{
    QJsonArray array;
    for (const CoursePrice &price : prices)
        array.append(_priceToMap(price).toObject());
    CachedJsonList::write(_composeKey(pricesKey, centerId), array);
    Console::print(QStringLiteral("💾 [SettingsLocal] Saved %1 course prices").arg(prices.size()));
}

QList<CoursePrice> SettingsLocalSource::getCoursePrices(const QString &centerId) const
{
    return readList<CoursePrice>(_composeKey(pricesKey, centerId), &CoursePrice::fromJson,
        QStringLiteral("⚠️ [SettingsLocal] Error loading course prices: "));
}

std::optional<QDateTime> SettingsLocalSource::getCoursePricesLastCacheTime(const QString &centerId) const
{
    return CachedJsonList::writtenAt(_composeKey(pricesKey, centerId));
}

// The key follows the centre current at the time of the call, so after a change of centre
// getCenterUsers looks under another key and doesn't show the former centre's staff.
void SettingsLocalSource::saveCenterUsers(const QList<CenterUser> &users) const
{
    QJsonArray array;
    for (const CenterUser &user : users)
        array.append(_userToMap(user).toObject());
    CachedJsonList::write(_composeKey(usersKey), array);
    Console::print(QStringLiteral("💾 [SettingsLocal] Saved %1 center users").arg(users.size()));
}

QList<CenterUser> SettingsLocalSource::getCenterUsers() const
{
    return readList<CenterUser>(_composeKey(usersKey), &CenterUser::fromJson,
        QStringLiteral("⚠️ [SettingsLocal] Error loading center users: "));
}

// Uses the same key as the list, so the time belongs to the current centre's copy.
std::optional<QDateTime> SettingsLocalSource::getUsersLastCacheTime() const
{
    return CachedJsonList::writtenAt(_composeKey(usersKey));
}
