#pragma once

#include <QString>

enum class DatabaseLogLevel {
    Warning,
    Critical,
};

// Where the local database reports what the staff or support must be able to find later (a file
// that will not open, a file newer than this program). Entries of the structured log, type
// "database".
void logDatabaseProblem(DatabaseLogLevel level, const QString &message);
