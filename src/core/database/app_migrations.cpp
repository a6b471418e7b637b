/*
 * Runs the schema changes as SQL on the connection it is given. create() makes whole tables and
 * upgrade() replays numbered steps; neither writes the version number, which is left to the
 * caller. Failures differ in effect: a column that cannot be added is printed and passed over,
 * while a table that cannot be created throws out to the caller.
 */
#include "core/database/app_migrations.h"

#include <QString>
#include <QStringList>

#include "core/database/attendance_day_lists_table.h"
#include "core/database/attendance_table.h"
#include "core/database/database_exception.h"
#include "core/database/expenses_table.h"
#include "core/database/group_enrollments_table.h"
#include "core/database/groups_table.h"
#include "core/database/material_sales_table.h"
#include "core/database/materials_table.h"
#include "core/database/sqlite_connection.h"
#include "platform/console.h"

namespace {

// Uses the table's present definition, not that of the version being replayed, so a table made in
// an early step may already have the columns a later step tries to add.
void createTable(SqliteConnection &connection, const TableInfo &table)
{
    connection.execute(table.createStatement());
}

// Version 3 scoped the rows to a centre. "teachers" went away later, so on a file without it the
// statement fails and says so.
void addCenterIdColumns(SqliteConnection &connection)
{
    const QStringList tables = { QStringLiteral("students"), QStringLiteral("teachers"),
        QStringLiteral("subjects"), QStringLiteral("rooms"), QStringLiteral("sessions"),
        QStringLiteral("payments"), QStringLiteral("attendance") };
    for (const QString &table : tables) {
        // The try sits inside the loop so that one failing table does not keep the rest from
        // getting their column.
        try {
            // SQLite adds a NOT NULL column only with a non-null default, which existing rows then
            // take. The table name is inserted as text because SQL cannot bind a name as a
            // parameter.
            connection.execute(
                QStringLiteral("ALTER TABLE %1 ADD COLUMN center_id TEXT NOT NULL DEFAULT \"\"").arg(table));
        } catch (const DatabaseException &error) {
            Console::print(
                QStringLiteral("⚠️ Could not add center_id to %1: %2").arg(table, error.message()));
        }
    }
}

void addGroupIdToSessions(SqliteConnection &connection)
{
    try {
        connection.execute(QStringLiteral("ALTER TABLE sessions ADD COLUMN group_id TEXT DEFAULT NULL"));
    } catch (const DatabaseException &error) {
        Console::print(QStringLiteral("⚠️ Could not add group_id to sessions: ") + error.message());
    }
}

void addGroupTypeAndPaymentMethod(SqliteConnection &connection)
{
    try {
        // Groups stored before this step become type "group" with "monthly" payment.
        connection.execute(
            QStringLiteral("ALTER TABLE groups ADD COLUMN group_type TEXT NOT NULL DEFAULT \"group\""));
        connection.execute(
            QStringLiteral("ALTER TABLE groups ADD COLUMN payment_method TEXT NOT NULL DEFAULT \"monthly\""));
    } catch (const DatabaseException &error) {
        Console::print(QStringLiteral("⚠️ Could not add new columns to groups: ") + error.message());
    }
}

} // namespace

void AppMigrations::create(SqliteConnection &connection, const QList<const TableInfo *> &tables)
{
    for (const TableInfo *table : tables)
        createTable(connection, *table);
}

void AppMigrations::upgrade(SqliteConnection &connection, int from, int to)
{
    // The steps must stay in ascending order, as step 6 alters the groups table that step 4
    // creates. From 3 to 7, steps 4 to 7 run; from 5 to 6, only step 6.
    if (from < 2 && to >= 2)
        createTable(connection, AttendanceTable::info());
    if (from < 3 && to >= 3)
        addCenterIdColumns(connection);
    if (from < 4 && to >= 4) {
        createTable(connection, GroupsTable::info());
        createTable(connection, GroupEnrollmentsTable::info());
        addGroupIdToSessions(connection);
    }
    if (from < 5 && to >= 5)
        createTable(connection, ExpensesTable::info());
    if (from < 6 && to >= 6) {
        createTable(connection, MaterialsTable::info());
        createTable(connection, MaterialSalesTable::info());
        addGroupTypeAndPaymentMethod(connection);
    }
    if (from < 7 && to >= 7)
        createTable(connection, AttendanceDayListsTable::info());
}
