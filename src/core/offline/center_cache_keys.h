#pragma once

#include <QString>
#include <QStringList>

class KeyValueStore;

// The key-value caches that hold one centre's records. Most of them start with "cache_" (students,
// groups, subjects, attendance days, course prices, staff users, the centre row); the rest are
// named here, so that whoever empties one centre's caches empties all of them.
namespace CenterCacheKeys {

// Every key that "cache_" does not already cover: the timetable, payments, expenses, the dashboard,
// notifications and support tickets.
QStringList unprefixedKeys();

// Whether `key` holds a centre's cached records: it starts with "cache_", or it is one of the
// unprefixed keys, bare or followed by "_" and a centre id ("cached_schedule_sessions_c1").
bool isCenterCacheKey(const QString &key);

// Removes every centre cache key from `store`.
void removeAll(KeyValueStore &store);

} // namespace CenterCacheKeys
