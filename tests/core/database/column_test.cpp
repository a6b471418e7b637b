/*
 * Pins down the SQL that the table descriptions produce. Some tables are compared as complete
 * statements, others by the order of their columns and their primary key, and the last test checks
 * that a created file really stores the declared text. A change to a declared column therefore
 * fails here, a reminder that files already in use need an upgrade step as well. The naming rule
 * from SQL columns to C++ members is tested alongside.
 */
#include "core/database/column.h"

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/database/database_test_fixture.h"

namespace {

// SQLite requires parentheses around a default that is an expression. strftime gives text, so the
// cast is what makes the stored value an integer number of seconds.
const QString kDefaultNowSql = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");

} // namespace

TEST(TableStatements, AreWrittenExactlyAsDeclared)
{
    // The expected text is spelled out by hand and not built from the column descriptions, since
    // otherwise an error in the description would appear on both sides. Neighbouring literals are
    // joined with nothing between them, so each piece must carry its own spaces. Look out for the
    // differences between tables: is_active has a default in subjects but none in groups, and
    // student_subjects has a primary key of two columns.
    const struct
    {
        const TableInfo &table;
        QString statement;
    } cases[] = {
        { StudentsTable::info(),
            "CREATE TABLE IF NOT EXISTS \"students\" (\"id\" TEXT NOT NULL, \"center_id\" TEXT NOT NULL, "
            "\"name\" TEXT NOT "
            "NULL, \"phone\" TEXT NOT NULL, \"parent_phone\" TEXT NULL, \"email\" TEXT NULL, \"image_url\" "
            "TEXT NULL, "
            "\"address\" TEXT NOT NULL DEFAULT '', \"stage\" TEXT NOT NULL, \"status\" TEXT NOT NULL, "
            "\"created_at\" "
            "INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql
                + ", \"last_attendance\" INTEGER NULL, \"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK "
                  "(\"is_synced\" IN (0, "
                  "1)), \"updated_at\" INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql + ", PRIMARY KEY (\"id\"));" },
        { StudentSubjectsTable::info(),
            "CREATE TABLE IF NOT EXISTS \"student_subjects\" (\"student_id\" TEXT NOT NULL REFERENCES "
            "students (id), "
            "\"subject_id\" TEXT NOT NULL REFERENCES subjects (id), PRIMARY KEY (\"student_id\", "
            "\"subject_id\"));" },
        { SubjectsTable::info(),
            "CREATE TABLE IF NOT EXISTS \"subjects\" (\"id\" TEXT NOT NULL, \"center_id\" TEXT NOT NULL, "
            "\"name\" TEXT NOT "
            "NULL, \"description\" TEXT NULL, \"monthly_fee\" REAL NOT NULL DEFAULT 0.0, \"is_active\" "
            "INTEGER NOT NULL "
            "DEFAULT 1 CHECK (\"is_active\" IN (0, 1)), \"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK "
            "(\"is_synced\" IN "
            "(0, 1)), \"updated_at\" INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql + ", PRIMARY KEY (\"id\"));" },
        { GroupEnrollmentsTable::info(),
            "CREATE TABLE IF NOT EXISTS \"group_enrollments\" (\"id\" TEXT NOT NULL, \"group_id\" TEXT NOT "
            "NULL "
            "REFERENCES \"groups\" (id), \"student_id\" TEXT NOT NULL REFERENCES students (id), "
            "\"enrollment_date\" TEXT "
            "NOT NULL, \"status\" TEXT NOT NULL, \"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK "
            "(\"is_synced\" IN (0, 1)), "
            "\"updated_at\" INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql + ", PRIMARY KEY (\"id\"));" },
        { GroupsTable::info(),
            "CREATE TABLE IF NOT EXISTS \"groups\" (\"id\" TEXT NOT NULL, \"center_id\" TEXT NOT NULL, "
            "\"course_id\" TEXT "
            "NOT NULL REFERENCES subjects (id), \"group_name\" TEXT NOT NULL, \"group_code\" TEXT NULL, "
            "\"grade_level\" "
            "TEXT NULL, \"description\" TEXT NULL, \"max_students\" INTEGER NOT NULL, \"current_students\" "
            "INTEGER NOT "
            "NULL, \"monthly_fee\" REAL NULL, \"status\" TEXT NOT NULL, \"is_active\" INTEGER NOT NULL CHECK "
            "(\"is_active\" "
            "IN (0, 1)), \"location_name\" TEXT NULL, \"group_type\" TEXT NOT NULL DEFAULT 'group', "
            "\"payment_method\" "
            "TEXT NOT NULL DEFAULT 'monthly', \"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_synced\" "
            "IN (0, 1)), "
            "\"updated_at\" INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql + ", PRIMARY KEY (\"id\"));" },
        { MaterialSalesTable::info(),
            "CREATE TABLE IF NOT EXISTS \"material_sales\" (\"id\" TEXT NOT NULL, \"center_id\" TEXT NOT "
            "NULL, "
            "\"material_id\" TEXT NOT NULL REFERENCES materials (id), \"student_id\" TEXT NOT NULL "
            "REFERENCES students "
            "(id), \"quantity\" INTEGER NOT NULL, \"total_price\" REAL NOT NULL, \"date\" INTEGER NOT NULL "
            "DEFAULT "
                + kDefaultNowSql
                + ", \"is_paid\" INTEGER NOT NULL DEFAULT 1 CHECK (\"is_paid\" IN (0, 1)), \"is_synced\" "
                  "INTEGER NOT NULL "
                  "DEFAULT 0 CHECK (\"is_synced\" IN (0, 1)), \"updated_at\" INTEGER NOT NULL DEFAULT "
                + kDefaultNowSql + ", PRIMARY KEY (\"id\"));" },
    };
    for (const auto &c : cases) {
        // Names the table in a failure message; without it, a failure inside the loop would not
        // say which case it came from.
        SCOPED_TRACE(c.table.name.toStdString());
        // Compares the whole text, so spacing, quoting and the closing semicolon count too.
        EXPECT_EQ(c.table.createStatement(), c.statement);
    }
}

TEST(TableStatements, DeclareTheColumnsOfEachTableInOrder)
{
    // None of these tables appears in the test above. Their column types and defaults are not
    // checked here, just the names and their order.
    const struct
    {
        const TableInfo &table;
        QStringList columns;
    } cases[] = {
        { SessionsTable::info(),
            { "id", "center_id", "subject_id", "room_id", "group_id", "day_of_week", "start_time", "end_time",
                "status", "is_synced", "updated_at" } },
        { AttendanceTable::info(),
            { "id", "center_id", "student_id", "session_id", "date", "status", "notes", "check_in_time",
                "check_out_time", "is_synced", "updated_at" } },
        { PaymentsTable::info(),
            { "id", "center_id", "student_id", "amount", "type", "date", "description", "is_synced",
                "updated_at" } },
        { RoomsTable::info(),
            { "id", "center_id", "number", "name", "capacity", "equipment", "status", "is_synced",
                "updated_at" } },
        { ExpensesTable::info(),
            { "id", "center_id", "amount", "description", "type", "date", "is_synced", "updated_at" } },
        { MaterialsTable::info(),
            { "id", "center_id", "name", "description", "price", "quantity_in_stock", "subject_id",
                "grade_level", "is_synced", "updated_at" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table.name.toStdString());
        QStringList names;
        for (const ColumnInfo &column : c.table.columns)
            names.append(column.name);
        // Lists are compared, not sets, so two swapped columns fail even though the names are the
        // same.
        EXPECT_EQ(names, c.columns);
        // This holds for the tables listed here; a table keyed by something else, such as
        // student_subjects, does not belong in this array.
        EXPECT_EQ(c.table.primaryKey, QStringList { "id" });
    }
}

TEST(ColumnInfo, NamesEachMemberInLowerCamelCase)
{
    // Each underscore goes and the letter after it becomes a capital, so quantity_in_stock turns
    // into quantityInStock. A name without an underscore, such as id, stays as it is.
    EXPECT_EQ(memberNameOf("parent_phone"), "parentPhone");
    EXPECT_EQ(memberNameOf("is_synced"), "isSynced");
    EXPECT_EQ(memberNameOf("quantity_in_stock"), "quantityInStock");
    EXPECT_EQ(memberNameOf("id"), "id");
}

TEST_F(DatabaseTest, CreatedFileHoldsTheDeclaredStatements)
{
    for (const TableInfo *table : AppDatabase::allSchemaEntities()) {
        SCOPED_TRACE(table->name.toStdString());
        // SQLite keeps the text of each CREATE statement in sqlite_master, which makes an exact
        // comparison possible. The table name is an ordinary value in this query, so it can be
        // bound.
        const QList<ResultRow> rows
            = db.query("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", { table->name });
        // Stops before first() would be called on an empty list when the table was not created.
        ASSERT_EQ(rows.size(), 1);
        QString expected = table->createStatement();
        // SQLite does not store the text quite as it was given: IF NOT EXISTS is left out, and so
        // is the final semicolon. The expected text gets the same two changes, so CREATE TABLE IF
        // NOT EXISTS "rooms" (...); becomes CREATE TABLE "rooms" (...).
        expected.replace("CREATE TABLE IF NOT EXISTS ", "CREATE TABLE ");
        // Removes exactly one character, which relies on createStatement() ending in a semicolon
        // with nothing after it.
        expected.chop(1);
        EXPECT_EQ(rows.first().at(0).toText(), expected);
    }
}
