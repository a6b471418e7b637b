/*
 * Reads names and values straight from the statement's current row, so what it returns changes
 * with each step. Callers can look a column's index up once and then read by index on each row.
 */
#include "core/database/statement_row.h"

#include <sqlite3.h>

#include <cstring>

#include "core/database/database_exception.h"

int StatementRow::size() const
{
    return sqlite3_column_count(m_statement);
}

QString StatementRow::nameAt(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, index));
}

int StatementRow::indexOf(const QString &column) const
{
    const QByteArray name = column.toUtf8();
    const int count = size();
    for (int i = 0; i < count; ++i) {
        // The comparison is case-sensitive, and when two columns share a name the first one is
        // found.
        if (std::strcmp(sqlite3_column_name(m_statement, i), name.constData()) == 0)
            return i;
    }
    return -1;
}

int StatementRow::requiredIndexOf(const QString &column) const
{
    const int index = indexOf(column);
    if (index < 0)
        throw DatabaseException(noColumnText(column));
    return index;
}

SqlValue StatementRow::at(int index) const
{
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_NULL:
        return SqlValue();
    case SQLITE_INTEGER:
        return SqlValue(qint64(sqlite3_column_int64(m_statement, index)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(m_statement, index));
    default: {
        // The text is asked for before its length: the first call may convert the value to UTF-8,
        // and the byte count must describe that form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index)));
    }
    }
}

QString StatementRow::noColumnText(const QString &column)
{
    return QStringLiteral("The result has no column named \"%1\"").arg(column);
}
