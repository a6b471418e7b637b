/*
 * Moves the group list between Group objects and the JSON text cached for the current centre. Both
 * reads go through convert, which gives the groups together with the line to log; this lets the
 * conversion run on a worker while the printing stays with the caller. Reads, writes and the cache
 * time share the key from _composeKey, so they all follow the centre that is current at the call.
 */
#include "features/groups/data/groups_local_source.h"

#include <QJsonArray>

#include <exception>

#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "platform/console.h"
#include "platform/key_value_store.h"
#include "platform/worker_thread.h"

namespace {

// The entries as groups with the line that tells it; no groups when one entry does not read.
struct Converted
{
    QList<Group> groups;
    QString line;
};

QString loadErrorLine(const std::exception &error)
{
    return QStringLiteral("⚠️ [GroupsLocal] Error loading groups: ") + QString::fromUtf8(error.what());
}

Converted convert(const QList<QJsonObject> &entries)
{
    Converted out;
    // With nothing cached the line stays empty, and the callers take that as nothing to print.
    if (entries.isEmpty())
        return out;
    try {
        out.groups.reserve(entries.size());
        for (const QJsonObject &entry : entries)
            out.groups.append(Group::fromJson(entry));
        out.line = QStringLiteral("💾 [GroupsLocal] Loaded %1 groups").arg(out.groups.size());
    } catch (const std::exception &error) {
        // Entries read before the bad one are dropped too: when the third of five fails, the
        // result is empty and not a list of two that could pass for the whole.
        out.groups.clear();
        out.line = loadErrorLine(error);
    }
    return out;
}

} // namespace

QString GroupsLocalSource::_composeKey()
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? QStringLiteral("cache_groups_") + *centerId : QStringLiteral("cache_groups");
}

QList<Group> GroupsLocalSource::getGroups() const
{
    Converted converted;
    try {
        converted = convert(CachedJsonList::read(_composeKey()));
    } catch (const std::exception &error) {
        converted.line = loadErrorLine(error);
    }
    if (!converted.line.isEmpty())
        Console::print(converted.line);
    return std::move(converted.groups);
}

QCoro::Task<QList<Group>> GroupsLocalSource::getGroupsOffThread() const
{
    // The key and the text are taken before the worker starts, so the worker touches neither the
    // centre nor the store, and a change of centre meanwhile does not mix two lists.
    const QString key = _composeKey();
    const std::optional<QString> text = KeyValueStore::instance().getString(key);
    if (!text || text->isEmpty())
        co_return QList<Group>();
    // The text goes with the worker and is let go there, with the entries.
    QCoro::Task<Converted> converting = WorkerThread::run([key, text = *text] {
        // A parse failure becomes a result with its log line, so both outcomes reach the caller
        // the same way.
        try {
            return convert(CachedJsonList::parse(key, text));
        } catch (const std::exception &error) {
            return Converted { {}, loadErrorLine(error) };
        }
    });
    Converted converted = co_await converting;
    if (!converted.line.isEmpty())
        Console::print(converted.line);
    // A member of a local object is not moved on return by itself; without the move the list would
    // be copied.
    co_return std::move(converted.groups);
}

void GroupsLocalSource::saveGroups(const QList<Group> &groups) const
{
    QJsonArray array;
    for (const Group &group : groups)
        array.append(group.toJson().toObject());
    CachedJsonList::write(_composeKey(), array);
    // Printed after the write, so a write that throws leaves no line claiming success.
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
