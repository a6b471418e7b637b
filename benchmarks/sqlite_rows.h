#pragma once

#include <QByteArray>
#include <QString>

// The rows a query gives in a database file, counted and digested (every column's text, in order):
// a program's rows and the plain statement's agree when both agree. A file or query that cannot be
// read gives a count of -1.
struct SqliteRows
{
    qint64 count = -1;
    QByteArray digest;

    static SqliteRows read(const QString &path, const char *sql);
    bool operator==(const SqliteRows &) const = default;
};
