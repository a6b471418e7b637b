#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

#include "core/database/result_row.h"
#include "core/database/sql_value.h"
#include "core/database/statement_row.h"

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, finalised with its owner. Every value reaches SQLite bound to a
// parameter, never spliced into the text.
class SqliteStatement final
{
public:
    // Prepares the single statement in `sql`; throws DatabaseException on an error, or when the
    // text holds a second statement (it would be silently dropped).
    SqliteStatement(sqlite3 *handle, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Runs the statement with `arguments` and returns the rows it produced.
    QList<ResultRow> query(const QList<SqlValue> &arguments);
    // Runs the statement with `arguments` and hands each row to `visit` while it is stepped to;
    // what `visit` throws resets the statement and goes on to the caller.
    void forEachRow(const QList<SqlValue> &arguments, const std::function<void(const StatementRow &)> &visit);
    // Runs the statement with `arguments` to its end; returns the number of rows it changed.
    int execute(const QList<SqlValue> &arguments);

private:
    void bind(const QList<SqlValue> &arguments);
    bool step();
    void reset();

    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    // The UTF-8 texts bound to the current run, one buffer per parameter kept from run to run;
    // SQLite reads them in place until the reset.
    std::vector<QByteArray> m_boundTexts;
};
