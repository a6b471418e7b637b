#include "features/groups/data/groups_local_source.h"

#include <QJsonArray>

#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "platform/console.h"

QString GroupsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_groups_") + *centerId : QStringLiteral("cache_groups");
}

QList<Group> GroupsLocalSource::getGroups() const
{
    try {
        const QList<QJsonObject> entries = CachedJsonList::read(_composeKey());
        if (entries.isEmpty())
            return {};
        QList<Group> groups;
        groups.reserve(entries.size());
        for (const QJsonObject &entry : entries)
            groups.append(Group::fromJson(entry));
        Console::print(QStringLiteral("💾 [GroupsLocal] Loaded %1 groups").arg(groups.size()));
        return groups;
    } catch (const std::exception &error) {
        Console::print(
            QStringLiteral("⚠️ [GroupsLocal] Error loading groups: ") + QString::fromUtf8(error.what()));
        return {};
    }
}

void GroupsLocalSource::saveGroups(const QList<Group> &groups) const
{
    QJsonArray array;
    for (const Group &group : groups)
        array.append(group.toJson().toObject());
    CachedJsonList::write(_composeKey(), array);
    Console::print(QStringLiteral("💾 [GroupsLocal] Saved %1 groups").arg(groups.size()));
}

std::optional<QDateTime> GroupsLocalSource::getLastCacheTime() const
{
    return CachedJsonList::writtenAt(_composeKey());
}

void GroupsLocalSource::clearCacheTime() const
{
    CachedJsonList::forgetWrittenAt(_composeKey());
    Console::print(
        QStringLiteral("🗑️ [GroupsLocal] Cache time cleared — next read will fetch remote"));
}
