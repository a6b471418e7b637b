#pragma once

#include <QString>
#include <QStringList>

class KeyValueStore;

// The caches that hold one centre's records. Most of them are key-value entries that start with
// "cache_" (students, groups, subjects, course prices, staff users, the centre row); the rest are
// named here, and the attendance days live in the local database, so that whoever empties one
// centre's caches empties all of them.
namespace CenterCacheKeys {

// Every key that "cache_" does not already cover: the timetable, payments, expenses, the dashboard,
// notifications and support tickets.
QStringList unprefixedKeys();

// Whether `key` holds a centre's cached records: it starts with "cache_", or it is one of the
// unprefixed keys, bare or followed by "_" and a centre id ("cached_schedule_sessions_c1").
bool isCenterCacheKey(const QString &key);

// Removes every centre cache key from `store`, and empties the caches in the local database.
void removeAll(KeyValueStore &store);

// Empties the caches kept in the local database registered in the service locator (the attendance
// day lists); nothing when none is registered. A database that refuses throws.
void clearDatabaseCaches();

} // namespace CenterCacheKeys
