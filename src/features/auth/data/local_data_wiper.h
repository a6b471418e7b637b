#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include <stdexcept>

class AppDatabase;

// The local database could not be emptied: another centre's or user's rows are still on this
// device. What() is the message the user sees.
class LocalDataWipeFailedException : public std::runtime_error
{
public:
    LocalDataWipeFailedException();
};

// Empties what this machine keeps of a user and a centre: the saved ids, the whole preferences
// store, the local database and the centre cache. Every wipe of the sign-in code goes through the
// installed wiper, so a subclass registered in the service locator can stand in front of them
// (for instance to keep changes that have not reached the backend yet).
class LocalDataWiper
{
public:
    virtual ~LocalDataWiper() = default;

    // The wiper registered in the service locator, else the plain one.
    static std::shared_ptr<LocalDataWiper> current();
    // The local database registered in the service locator, or none (the wipes then leave it alone).
    static std::shared_ptr<AppDatabase> localDatabase();

    // Partial: the four id keys. Full: every key of the preferences store.
    virtual void clearSharedPreferences(bool full);
    // Partial: the id keys only (a new sign-in). Full: the whole preferences store, the local
    // database and the centre cache (sign-out, another user found signed in). A local database
    // that cannot be emptied throws LocalDataWipeFailedException.
    virtual QCoro::Task<> clearAllLocalData(bool full);
    // Before a centre's data is loaded: empties the local database and the key-value caches when
    // they hold another centre's data, then remembers `centerId` as the centre they belong to. A
    // local database that cannot be emptied throws LocalDataWipeFailedException and nothing is
    // remembered.
    virtual QCoro::Task<> cleanupLocalDatabaseForNewCenter(QString centerId);

protected:
    // Empties every table, or throws LocalDataWipeFailedException.
    static void clearDatabase(AppDatabase &database);
};
