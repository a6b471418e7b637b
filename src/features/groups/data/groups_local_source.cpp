#include "features/groups/data/groups_local_source.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/error/app_exceptions.h"
#include "core/providers/center_scope.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

QString timestampKey(const QString &key)
{
    return key + QStringLiteral("_timestamp");
}

} // namespace

QString GroupsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_groups_") + *centerId : QStringLiteral("cache_groups");
}

QList<Group> GroupsLocalSource::getGroups() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(_composeKey());
    if (!text || text->isEmpty())
        return {};
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw FormatException(parseError.errorString());
        if (!document.isArray())
            throw FormatException(QStringLiteral("the cached groups are not a list"));
        const QJsonArray array = document.array();
        QList<Group> groups;
        groups.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isObject())
                throw FormatException(QStringLiteral("a cached group is not an object"));
            groups.append(Group::fromJson(element.toObject()));
        }
        Console::print(QStringLiteral("💾 [GroupsLocal] Loaded %1 groups").arg(groups.size()));
        return groups;
    } catch (const std::exception &error) {
        Console::print(QStringLiteral("⚠️ [GroupsLocal] Error loading groups: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

void GroupsLocalSource::saveGroups(const QList<Group> &groups) const
{
    QJsonArray array;
    for (const Group &group : groups)
        array.append(group.toJson().toObject());
    const QString key = _composeKey();
    KeyValueStore &store = KeyValueStore::instance();
    store.setString(key, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    store.setString(timestampKey(key), WireFormats::isoDateTime(Clock::instance().now().toLocalTime()));
    Console::print(QStringLiteral("💾 [GroupsLocal] Saved %1 groups").arg(groups.size()));
}

std::optional<QDateTime> GroupsLocalSource::getLastCacheTime() const
{
    const std::optional<QString> text = KeyValueStore::instance().getString(timestampKey(_composeKey()));
    if (!text)
        return std::nullopt;
    return WireFormats::parseIsoDateTime(*text);
}

void GroupsLocalSource::clearCacheTime() const
{
    KeyValueStore::instance().remove(timestampKey(_composeKey()));
    Console::print(QStringLiteral("🗑️ [GroupsLocal] Cache time cleared — next read will fetch remote"));
}
