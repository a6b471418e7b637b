#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"

// The current centre's group list as one JSON text in the preferences store, with the time of its
// last write beside it: the groups repository's fast path and offline source. Slots are not kept,
// so a group read back has none. Calls are synchronous: a caller reads, changes and writes the
// list with nothing in between.
class GroupsLocalSource final
{
public:
    // The cached list; [] when nothing usable is cached (a corrupt text is logged).
    QList<Group> getGroups() const;
    // The same with the parsing and the conversion on a worker thread: the text is taken when
    // asked, so the answer is the list as it was then; the line is printed here.
    QCoro::Task<QList<Group>> getGroupsOffThread() const;
    // Replaces the cached list and stamps the time; a failing store throws.
    void saveGroups(const QList<Group> &groups) const;
    std::optional<QDateTime> getLastCacheTime() const;
    // The next list read goes to the backend.
    void clearCacheTime() const;

    // "cache_groups", then "_" and the centre (CenterScope) when there is one.
    static QString _composeKey();
};
