#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

#include "features/auth/data/local_data_wiper.h"

class SyncService;

// Thrown when a sign-in would empty a local database that still holds changes of the previous
// account and the user chose to keep them; the sign-in then fails and nothing is wiped.
class UnsyncedChangesKeptException : public std::runtime_error
{
public:
    explicit UnsyncedChangesKeptException(int count);
    int count() const { return m_count; }

private:
    int m_count;
};

// Stands in front of every wipe of local data: a full wipe (sign-out, another user found signed
// in) or the emptying of the database for another centre goes on only when nothing unsynced
// would be lost, or when the user agreed to lose it (the sync engine pushes first and asks).
// Registered in the service locator as the LocalDataWiper.
class GuardedLocalDataWiper final : public LocalDataWiper
{
public:
    explicit GuardedLocalDataWiper(std::shared_ptr<SyncService> engine);

    // A refused full wipe keeps everything and only logs it.
    QCoro::Task<> clearAllLocalData(bool full) override;
    // A refused wipe for another centre throws UnsyncedChangesKeptException.
    QCoro::Task<> cleanupLocalDatabaseForNewCenter(QString centerId) override;

private:
    std::shared_ptr<SyncService> m_engine;
};
