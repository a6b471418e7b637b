#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "core/database/result_row.h"
#include "core/database/sql_value.h"
#include "core/database/statement_row.h"

struct sqlite3;
class SqliteStatement;

// One open SQLite file. Statements are prepared once and kept by their text, so a batch of ten
// thousand rows binds one statement ten thousand times. Transactions nest as savepoints.
class SqliteConnection final
{
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens `path`, creating the file when it does not exist; throws DatabaseException.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const QString &path() const { return m_path; }

    // Both throw DatabaseException. `execute` returns the number of rows changed.
    int execute(const QString &sql, const QList<SqlValue> &arguments = {});
    QList<ResultRow> query(const QString &sql, const QList<SqlValue> &arguments = {});
    // Hands each row of the result to `visit` as it is stepped to (SqliteStatement::forEachRow).
    void forEachRow(const QString &sql, const QList<SqlValue> &arguments,
        const std::function<void(const StatementRow &)> &visit);

    // The schema version kept in the file's header ("PRAGMA user_version").
    int userVersion();
    void setUserVersion(int version);

    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

private:
    std::shared_ptr<SqliteStatement> statementFor(const QString &sql);

    sqlite3 *m_handle = nullptr;
    QString m_path;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    // The statement run last, and its text: a batch runs one text again and again, and the same
    // text (not merely an equal one) is found without hashing it.
    QString m_lastSql;
    std::shared_ptr<SqliteStatement> m_lastStatement;
    int m_depth = 0;
};

// Begins a transaction (or a savepoint inside one) and rolls it back unless commit() was reached.
class TransactionScope final
{
public:
    explicit TransactionScope(SqliteConnection &connection);
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;

    void commit();

private:
    SqliteConnection &m_connection;
    bool m_finished = false;
};
