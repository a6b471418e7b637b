#include "core/database/sqlite_connection.h"

#include <sqlite3.h>

#include "core/database/database_exception.h"
#include "core/database/sqlite_statement.h"

namespace {

// Statements are keyed by their text; past this many the cache starts over rather than grow.
constexpr int kMaxCachedStatements = 200;

QString savepointName(int depth)
{
    return QStringLiteral("nested_%1").arg(depth);
}

// A write the machine refused is the user's business, not only the caller's: it is told once.
void reportStorageFailure(const DatabaseException &failure, const QString &path)
{
    if (const std::optional<LocalStorageStatus::Cause> cause = failure.storageCause())
        LocalStorageStatus::instance().report(
            { LocalStorageStatus::Store::database, *cause, path, failure.message() });
}

} // namespace

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString &path)
{
    close();
    sqlite3 *handle = nullptr;
    const int result = sqlite3_open_v2(
        path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        const QString message
            = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(result));
        const int code = handle ? sqlite3_extended_errcode(handle) : result;
        sqlite3_close(handle);
        throw DatabaseException(message, code);
    }
    m_handle = handle;
    m_path = path;
}

void SqliteConnection::close()
{
    m_lastStatement.reset();
    m_lastSql.clear();
    m_statements.clear();
    if (m_handle)
        sqlite3_close(m_handle);
    m_handle = nullptr;
    m_depth = 0;
}

int SqliteConnection::execute(const QString &sql, const QList<SqlValue> &arguments)
{
    try {
        return statementFor(sql)->execute(arguments);
    } catch (const DatabaseException &failure) {
        reportStorageFailure(failure, m_path);
        throw;
    }
}

QList<ResultRow> SqliteConnection::query(const QString &sql, const QList<SqlValue> &arguments)
{
    try {
        return statementFor(sql)->query(arguments);
    } catch (const DatabaseException &failure) {
        reportStorageFailure(failure, m_path);
        throw;
    }
}

void SqliteConnection::forEachRow(const QString &sql, const QList<SqlValue> &arguments,
    const std::function<void(const StatementRow &)> &visit)
{
    try {
        statementFor(sql)->forEachRow(arguments, visit);
    } catch (const DatabaseException &failure) {
        reportStorageFailure(failure, m_path);
        throw;
    }
}

int SqliteConnection::userVersion()
{
    const QList<ResultRow> rows = query(QStringLiteral("PRAGMA user_version;"));
    return rows.isEmpty() ? 0 : int(rows.first().at(0).toInteger());
}

void SqliteConnection::setUserVersion(int version)
{
    // A pragma takes no bound value; the version is a number of our own, never outside input.
    execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

void SqliteConnection::begin()
{
    execute(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + savepointName(m_depth));
    ++m_depth;
}

void SqliteConnection::commit()
{
    --m_depth;
    try {
        execute(
            m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(m_depth));
    } catch (...) {
        ++m_depth;
        rollback();
        throw;
    }
}

void SqliteConnection::rollback()
{
    --m_depth;
    // A failed rollback has nothing left to undo (SQLite may already have ended the transaction),
    // and the caller is reporting the error that led here.
    try {
        if (m_depth == 0) {
            if (m_handle && !sqlite3_get_autocommit(m_handle))
                execute(QStringLiteral("ROLLBACK"));
        } else {
            execute(QStringLiteral("ROLLBACK TO ") + savepointName(m_depth));
            execute(QStringLiteral("RELEASE ") + savepointName(m_depth));
        }
    } catch (const DatabaseException &) {
    }
}

std::shared_ptr<SqliteStatement> SqliteConnection::statementFor(const QString &sql)
{
    if (!m_handle)
        throw DatabaseException(QStringLiteral("The database is not open"));
    // One text shared by both (a table's cached statement text): a string that shares its buffer
    // cannot have changed.
    if (m_lastStatement && sql.size() == m_lastSql.size() && sql.constData() == m_lastSql.constData())
        return m_lastStatement;
    auto it = m_statements.constFind(sql);
    if (it == m_statements.constEnd()) {
        if (m_statements.size() >= kMaxCachedStatements)
            m_statements.clear();
        it = m_statements.insert(sql, std::make_shared<SqliteStatement>(m_handle, sql));
    }
    m_lastSql = sql;
    m_lastStatement = it.value();
    return m_lastStatement;
}

TransactionScope::TransactionScope(SqliteConnection &connection)
    : m_connection(connection)
{
    m_connection.begin();
}

TransactionScope::~TransactionScope()
{
    if (!m_finished)
        m_connection.rollback();
}

void TransactionScope::commit()
{
    m_finished = true;
    m_connection.commit();
}
