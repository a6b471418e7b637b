#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include "shared/models/schedule_models.h"

// The current centre's timetable as one JSON list in the preferences store, with the time it was
// last read from the backend beside it: the timetable repository's fast path and offline answer.
// Calls are synchronous, so a caller reads, changes and writes the list with nothing in between.
class ScheduleLocalSource final
{
public:
    // Replaces the list and stamps it now; a failure is logged and leaves the entries as they were.
    void saveSessions(const QList<ScheduleSession> &sessions) const;
    // Replaces the list and keeps its stamp; a failure is logged.
    void replaceSessions(const QList<ScheduleSession> &sessions) const;
    // The cached list; [] when nothing usable is cached (a failed read is logged).
    QList<ScheduleSession> getSessions() const;
    // Whether a list is stored at all (an empty one included).
    bool hasSessions() const;
    // None when absent or unparseable.
    std::optional<QDateTime> getLastCacheTime() const;
    void clearSessions() const;
    // Removes the list and its stamp.
    void clearCache() const;

    // "cached_schedule_sessions", then "_" and the centre (CenterScope) when there is one.
    static QString _composeKey();
    // "schedule_cache_timestamp", then "_" and the centre when there is one.
    static QString _timestampKey();
};
