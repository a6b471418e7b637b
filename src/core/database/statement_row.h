#pragma once

#include <QString>

#include "core/database/sql_value.h"

struct sqlite3_stmt;

// The row a statement has stepped to, read in place while the statement stays on it: a read of
// many rows makes each value once, straight into its row type, with no list of values per row.
class StatementRow final
{
public:
    explicit StatementRow(sqlite3_stmt *statement)
        : m_statement(statement)
    {
    }

    int size() const;
    QString nameAt(int index) const;
    // Where `column` is among the values; -1 when the result has no such column.
    int indexOf(const QString &column) const;
    // As indexOf, but throws DatabaseException when the result has no such column.
    int requiredIndexOf(const QString &column) const;
    SqlValue at(int index) const;

    // The failure of a read that names a column the result does not have.
    static QString noColumnText(const QString &column);

private:
    sqlite3_stmt *m_statement;
};
