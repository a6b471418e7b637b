#include "core/database/database.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "core/database/batch.h"
#include "core/database/database_log.h"
#include "platform/private_files.h"

Database::Database(std::function<QString()> locateFile, QObject *parent)
    : ChangeNotifier(parent)
    , m_locateFile(std::move(locateFile))
{
}

Database::~Database() = default;

int Database::execute(const QString &sql, const QList<SqlValue> &arguments)
{
    return connection().execute(sql, arguments);
}

QList<ResultRow> Database::query(const QString &sql, const QList<SqlValue> &arguments)
{
    return connection().query(sql, arguments);
}

void Database::forEachRow(const QString &sql, const QList<SqlValue> &arguments,
    const std::function<void(const StatementRow &)> &visit)
{
    connection().forEachRow(sql, arguments, visit);
}

void Database::batch(const std::function<void(Batch &)> &fill)
{
    Batch collected;
    fill(collected);
    if (collected.isEmpty())
        return;
    transaction([&] {
        SqliteConnection &open = connection();
        for (const SqlCommand &command : collected.commands())
            open.execute(command.sql, command.arguments);
    });
}

std::optional<QString> Database::openError() const
{
    if (!m_error)
        return std::nullopt;
    return m_error->message();
}

SqliteConnection &Database::connection()
{
    if (m_connection.isOpen())
        return m_connection;
    if (m_opening)
        throw DatabaseException(
            QStringLiteral("A statement was issued while the database was still opening"));
    if (m_error && m_errorIsSticky)
        throw *m_error;

    m_opening = true;
    const auto opening = qScopeGuard([this] { m_opening = false; });

    using Stage = DatabaseOpenFailure::Stage;
    QString path;
    try {
        path = m_locateFile();
    } catch (const DatabaseException &error) {
        fail(Stage::locate, path, error, true);
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder))
        fail(Stage::folder, path,
            DatabaseException(QStringLiteral("Could not create the folder %1").arg(folder)), true);

    int storedVersion = 0;
    try {
        // Made readable by its owner only before SQLite opens it; its journal takes the same rights.
        PrivateFiles::restrictFile(path);
        m_connection.open(path);
        // The first read is where SQLite finds out that the file is no database or cannot be read.
        storedVersion = m_connection.userVersion();
        // Written ahead: a commit appends to the log and syncs it once, and readers do not wait for
        // writers. FULL syncs the log at every commit, so a change the user was told is saved
        // survives a power cut as well as a killed process (NORMAL in this mode may lose the last
        // commits to a power cut).
        m_connection.query(QStringLiteral("PRAGMA journal_mode = WAL"));
        m_connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    } catch (const DatabaseException &error) {
        m_connection.close();
        fail(Stage::file, path, error, false);
    }

    try {
        migrate(m_connection, storedVersion);
    } catch (const DatabaseException &error) {
        m_connection.close();
        fail(Stage::upgrade, path, error, true);
    } catch (const std::exception &error) {
        m_connection.close();
        fail(Stage::upgrade, path, DatabaseException(QString::fromUtf8(error.what())), true);
    }

    if (m_error) {
        m_error.reset();
        m_failure.reset();
        m_errorIsSticky = false;
        notifyListeners();
    }
    return m_connection;
}

void Database::fail(
    DatabaseOpenFailure::Stage stage, const QString &path, const DatabaseException &error, bool sticky)
{
    const bool isNew = !m_error || m_error->message() != error.message();
    m_error = error;
    m_failure = DatabaseOpenFailure { stage, path, error.code(), error.message() };
    m_errorIsSticky = sticky;
    if (isNew) {
        logDatabaseProblem(DatabaseLogLevel::Critical,
            QStringLiteral("Could not open the local database %1: %2").arg(path, error.message()));
        notifyListeners();
    }
    throw error;
}
