/*
 * Switches the connection's sync level around transactions, reading the current level back from
 * SQLite instead of remembering it. Outside a transaction, durably raises a lowered level, runs
 * the work, then lowers it again whether the work returned or threw.
 */
#include "core/database/commit_sync.h"

#include "core/database/database.h"

namespace {

bool isLowered(Database &database)
{
    // 2 is FULL; 1 NORMAL.
    const QList<ResultRow> rows = database.query(QStringLiteral("PRAGMA synchronous"));
    return !rows.isEmpty() && rows.first().at(0).toInteger() < 2;
}

} // namespace

void CommitSync::lower(Database &database)
{
    if (!database.isInTransaction())
        database.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

void CommitSync::restore(Database &database)
{
    if (!database.isInTransaction())
        database.execute(QStringLiteral("PRAGMA synchronous = FULL"));
}

void CommitSync::durably(Database &database, const std::function<void()> &work)
{
    // Inside an open transaction this stays false, and the work becomes a savepoint of the outer
    // one.
    const bool lowered = !database.isInTransaction() && isLowered(database);
    if (lowered)
        restore(database);
    try {
        database.transaction(work);
    } catch (...) {
        if (lowered)
            lower(database);
        throw;
    }
    if (lowered)
        lower(database);
}
