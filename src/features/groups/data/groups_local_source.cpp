#include "features/groups/data/groups_local_source.h"

#include <QJsonArray>

#include "core/offline/json_list_cache.h"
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
        const std::optional<QList<QJsonObject>> items = JsonListCache(_composeKey()).read();
        if (!items)
            return {};
        QList<Group> groups;
        groups.reserve(items->size());
        for (const QJsonObject &item : *items)
            groups.append(Group::fromJson(item));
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
    JsonListCache(_composeKey()).write(array);
    Console::print(QStringLiteral("💾 [GroupsLocal] Saved %1 groups").arg(groups.size()));
}

std::optional<QDateTime> GroupsLocalSource::getLastCacheTime() const
{
    return JsonListCache(_composeKey()).writtenAt();
}

void GroupsLocalSource::clearCacheTime() const
{
    JsonListCache(_composeKey()).clearWrittenAt();
    Console::print(QStringLiteral("🗑️ [GroupsLocal] Cache time cleared — next read will fetch remote"));
}
