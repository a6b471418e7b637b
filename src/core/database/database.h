#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <type_traits>

#include "core/database/database_exception.h"
#include "core/database/database_open_failure.h"
#include "core/database/result_row.h"
#include "core/database/sql_value.h"
#include "core/database/sqlite_connection.h"
#include "platform/change_notifier.h"

class Batch;

template<typename T> struct IsCoroutineTask : std::false_type
{
};
template<typename T> struct IsCoroutineTask<QCoro::Task<T>> : std::true_type
{
};

// A SQLite file opened on its first statement. Every statement runs synchronously on the calling
// (UI) thread, one at a time in the order issued; a batch or a transaction holds the connection
// until it ends. Subclasses create or upgrade the schema in migrate().
//
// Opening failures are not swallowed: the statement that caused the opening throws, the failure
// goes to the log as critical, and openError() keeps it for a screen to show. A file that could
// not be opened is tried again by the next statement; a failed creation or upgrade stays with the
// connection, and every later statement fails with the same error.
class Database : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Database)
public:
    ~Database() override;

    // One SQL statement with bound values; returns the number of rows it changed.
    int execute(const QString &sql, const QList<SqlValue> &arguments = {});
    QList<ResultRow> query(const QString &sql, const QList<SqlValue> &arguments = {});
    // Hands each row of the result to `visit` while the statement is on it, for reads of many rows
    // that make their own values; what `visit` throws goes on to the caller. `visit` runs no
    // statement of its own on the database.
    void forEachRow(const QString &sql, const QList<SqlValue> &arguments,
        const std::function<void(const StatementRow &)> &visit);

    // Runs `work` inside one transaction: committed when it returns, rolled back when it throws
    // (the exception goes on to the caller). Nested transactions become savepoints. `work` must
    // not await: nothing else may run on the connection while the transaction is open.
    template<typename Work> auto transaction(Work &&work) -> std::invoke_result_t<Work &>
    {
        using Result = std::invoke_result_t<Work &>;
        static_assert(!IsCoroutineTask<Result>::value, "a transaction runs synchronously and cannot await");
        TransactionScope scope(connection());
        if constexpr (std::is_void_v<Result>) {
            work();
            scope.commit();
        } else {
            Result result = work();
            scope.commit();
            return result;
        }
    }

    // Collects statements through `fill` and runs them in one transaction.
    void batch(const std::function<void(Batch &)> &fill);

    // Whether a transaction is open on the connection (work run inside it commits with it).
    bool isInTransaction() const { return m_connection.transactionDepth() > 0; }
    // True once the file is open (and created or upgraded).
    bool isOpen() const { return m_connection.isOpen(); }
    // Why the last attempt to open the file failed; empty once it is open or before any attempt.
    std::optional<QString> openError() const;
    // The same failure with the step that failed and the file's path, for the user.
    std::optional<DatabaseOpenFailure> openFailure() const { return m_failure; }

protected:
    // `locateFile` gives the file's path when the first statement arrives; it may throw
    // DatabaseException (no documents folder).
    explicit Database(std::function<QString()> locateFile, QObject *parent = nullptr);

    // Brings a freshly opened file, whose user version is `storedVersion`, to the current schema.
    virtual void migrate(SqliteConnection &connection, int storedVersion) = 0;

    SqliteConnection &connection();

private:
    void fail(
        DatabaseOpenFailure::Stage stage, const QString &path, const DatabaseException &error, bool sticky);

    std::function<QString()> m_locateFile;
    SqliteConnection m_connection;
    std::optional<DatabaseException> m_error;
    std::optional<DatabaseOpenFailure> m_failure;
    bool m_errorIsSticky = false;
    bool m_opening = false;
};
