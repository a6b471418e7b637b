/*
 * Ties thirteen table objects to one database file and brings that file to the current schema. The
 * constructors only pass on how to find the path; migrate() compares the file's stored version
 * with schemaVersion and decides between leaving, creating and upgrading. A new table has to be
 * added as a member, in allSchemaEntities() and in clearAllData(), and it needs a raised
 * schemaVersion with a matching step in AppMigrations::upgrade().
 */
#include "core/database/app_database.h"

#include <QDir>

#include "core/database/app_migrations.h"
#include "core/database/batch.h"
#include "core/database/database_log.h"
#include "platform/app_paths.h"
#include "platform/console.h"

namespace {

// Tables of any schema this program ever wrote, "teachers" included.
bool holdsKnownTables(SqliteConnection &connection)
{
    QList<SqlValue> names;
    for (const TableInfo *table : AppDatabase::allSchemaEntities())
        names.append(table->name);
    names.append(QStringLiteral("teachers"));
    const Condition known = Condition::isIn(QStringLiteral("name"), names);
    const QList<ResultRow> rows = connection.query(
        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND ") + known.sql(),
        known.arguments());
    // One matching table is enough for the file to count as an old one rather than an empty one.
    return !rows.isEmpty() && rows.first().at(0).toInteger() > 0;
}

void warn(const QString &message)
{
    Console::print(QStringLiteral("⚠️ [AppDatabase] ") + message);
    logDatabaseProblem(DatabaseLogLevel::Warning, message);
}

} // namespace

AppDatabase::AppDatabase(QObject *parent)
    : AppDatabase(QString(), parent)
{
}

// An empty path selects the default file, which is what the constructor above relies on. The
// choice is made inside the lambda, so a missing documents folder throws when the base class calls
// it. The base is constructed before the members, so each table receives a database whose base
// part is ready.
AppDatabase::AppDatabase(QString filePath, QObject *parent)
    : Database([filePath] { return filePath.isEmpty() ? defaultFilePath() : filePath; }, parent)
    , m_students(*this)
    , m_subjects(*this)
    , m_rooms(*this)
    , m_sessions(*this)
    , m_payments(*this)
    , m_studentSubjects(*this)
    , m_attendance(*this)
    , m_groups(*this)
    , m_groupEnrollments(*this)
    , m_expenses(*this)
    , m_materials(*this)
    , m_materialSales(*this)
    , m_attendanceDayLists(*this)
{
}

QString AppDatabase::defaultFilePath()
{
    const QString folder = AppPaths::documents();
    if (folder.isEmpty())
        throw DatabaseException(QStringLiteral("The documents folder could not be found"));
    return QDir(folder).filePath(QString::fromUtf8(fileName));
}

QList<const TableInfo *> AppDatabase::allSchemaEntities()
{
    return { &StudentsTable::info(), &SubjectsTable::info(), &RoomsTable::info(), &SessionsTable::info(),
        &PaymentsTable::info(), &StudentSubjectsTable::info(), &AttendanceTable::info(), &GroupsTable::info(),
        &GroupEnrollmentsTable::info(), &ExpensesTable::info(), &MaterialsTable::info(),
        &MaterialSalesTable::info(), &AttendanceDayListsTable::info() };
}

void AppDatabase::clearAllData()
{
    batch([this](Batch &wipe) {
        wipe.deleteAll(m_students);
        wipe.deleteAll(m_subjects);
        wipe.deleteAll(m_rooms);
        wipe.deleteAll(m_sessions);
        wipe.deleteAll(m_payments);
        wipe.deleteAll(m_attendance);
        wipe.deleteAll(m_studentSubjects);
        wipe.deleteAll(m_groups);
        wipe.deleteAll(m_groupEnrollments);
        wipe.deleteAll(m_expenses);
        wipe.deleteAll(m_materials);
        wipe.deleteAll(m_materialSales);
        wipe.deleteAll(m_attendanceDayLists);
    });
}

// Examples with schemaVersion 7: a stored 7 returns at once, 9 keeps its own number, 4 runs steps
// 5 to 7, and 0 without known tables creates everything.
void AppDatabase::migrate(SqliteConnection &connection, int storedVersion)
{
    if (storedVersion == schemaVersion)
        return;
    if (storedVersion > schemaVersion) {
        // Written by a newer program: stamping it back would make that program skip its own
        // upgrades on the next start. Use it as it is.
        warn(QStringLiteral("%1 has schema version %2, newer than this program's %3; it is used as it is")
                 .arg(connection.path())
                 .arg(storedVersion)
                 .arg(schemaVersion));
        return;
    }
    if (storedVersion == 0 && holdsKnownTables(connection)) {
        // A file that lost its version (or never got it) but holds tables of an older schema:
        // creating alone would keep those tables without the newer columns.
        warn(QStringLiteral("%1 has no schema version but already holds tables; upgrading them to version %2")
                 .arg(connection.path())
                 .arg(schemaVersion));
        // The true version is unknown, so the lowest is assumed and every step runs; column
        // additions that fail are only printed. create() then covers the tables that no upgrade
        // step makes, such as students and rooms.
        AppMigrations::upgrade(connection, 1, schemaVersion);
        AppMigrations::create(connection, allSchemaEntities());
    } else if (storedVersion == 0) {
        AppMigrations::create(connection, allSchemaEntities());
    } else {
        AppMigrations::upgrade(connection, storedVersion, schemaVersion);
    }
    // Stamped last: an exception in a step above skips this line, so a half-finished file is not
    // marked as current.
    connection.setUserVersion(schemaVersion);
}
