#pragma once

#include <functional>

class Database;

// How the connection syncs its commits to the disk. FULL, set when the file is opened, syncs the
// write-ahead log at every commit: a commit survives a killed process and a power cut. NORMAL
// syncs it at checkpoints only: a killed process still loses nothing, a power cut may lose the
// last commits. The sync engine's own bookkeeping while it sends (operations marked and removed,
// rows marked synced) runs at NORMAL; what a user is told is saved is always committed at FULL.
// The level cannot change inside a transaction: there the outermost commit decides.
namespace CommitSync {

void lower(Database &database);
void restore(Database &database);
// Runs `work` in one transaction committed at FULL, whatever the level is now.
void durably(Database &database, const std::function<void()> &work);

} // namespace CommitSync
