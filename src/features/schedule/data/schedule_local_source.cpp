/*
 * Stores the timetable under one key per centre and the time of its last backend read under a
 * second key. Writing and reading the list catch their exceptions, so a broken cache costs a log
 * line and not an error in the caller. The keys are composed anew on each call, so a change of
 * centre takes effect at once.
 */
#include "features/schedule/data/schedule_local_source.h"

#include <QJsonArray>

#include <exception>

#include "core/error/app_exceptions.h"
#include "core/offline/cached_json_list.h"
#include "core/providers/center_scope.h"
#include "platform/console.h"
#include "platform/key_value_store.h"

namespace {

// With centre "c1", "cached_schedule_sessions" becomes "cached_schedule_sessions_c1", which keeps
// the centres' lists apart.
QString forCenter(const QString &name)
{
    const std::optional<QString> centerId = CenterScope::currentCenterId();
    return centerId ? name + QLatin1Char('_') + *centerId : name;
}

QJsonArray toArray(const QList<ScheduleSession> &sessions)
{
    QJsonArray array;
    for (const ScheduleSession &session : sessions)
        array.append(session.toJson().toObject());
    return array;
}

// Must be called from inside a catch block, because std::current_exception is null elsewhere.
void logSaveError()
{
    Console::print(
        QStringLiteral("❌ [ScheduleLocal] Error saving cache: ") + errorText(std::current_exception()));
}

} // namespace

QString ScheduleLocalSource::_composeKey()
{
    return forCenter(QStringLiteral("cached_schedule_sessions"));
}

QString ScheduleLocalSource::_timestampKey()
{
    return forCenter(QStringLiteral("schedule_cache_timestamp"));
}

void ScheduleLocalSource::saveSessions(const QList<ScheduleSession> &sessions) const
{
    try {
        CachedJsonList::write(_composeKey(), toArray(sessions), _timestampKey());
    } catch (...) {
        logSaveError();
    }
}

void ScheduleLocalSource::replaceSessions(const QList<ScheduleSession> &sessions) const
{
    try {
        // No timestamp key is passed, so a local edit does not make the list look freshly read.
        CachedJsonList::replace(_composeKey(), toArray(sessions));
    } catch (...) {
        logSaveError();
    }
}

QList<ScheduleSession> ScheduleLocalSource::getSessions() const
{
    try {
        QList<ScheduleSession> sessions;
        // An entry that throws drops the whole list, so a partial timetable is not taken for a
        // complete one.
        for (const QJsonObject &entry : CachedJsonList::read(_composeKey()))
            sessions.append(ScheduleSession::fromJson(entry));
        return sessions;
    } catch (...) {
        Console::print(
            QStringLiteral("❌ [ScheduleLocal] Error reading cache: ") + errorText(std::current_exception()));
        return {};
    }
}

bool ScheduleLocalSource::hasSessions() const
{
    // Looks only for the key and parses nothing, so true does not promise that getSessions can
    // read the list.
    return KeyValueStore::instance().contains(_composeKey());
}

std::optional<QDateTime> ScheduleLocalSource::getLastCacheTime() const
{
    return CachedJsonList::writtenAt(_composeKey(), _timestampKey());
}

void ScheduleLocalSource::clearSessions() const
{
    clearCache();
}

void ScheduleLocalSource::clearCache() const
{
    KeyValueStore &store = KeyValueStore::instance();
    store.remove(_composeKey());
    store.remove(_timestampKey());
}
