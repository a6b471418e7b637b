/*
 * Sorts out failures around local rows: a storage failure its caller is handling is thrown on,
 * while a failed name lookup becomes an empty string.
 */
#include "core/sync/synced_rows.h"

#include "core/database/app_database.h"
#include "core/database/database_exception.h"

void SyncedRows::rethrowIfStorageFailure()
{
    if (isLocalStorageFailure(std::current_exception()))
        throw;
}

QString SyncedRows::studentName(AppDatabase &database, const QString &studentId)
{
    try {
        if (const auto row = database.students().selectOneOrNone(Students::id.equals(studentId)))
            return row->name;
    } catch (...) {
    }
    return {};
}
