/*
 * Builds database files by hand in the shape of earlier schema versions, then lets the
 * application's own database open them and checks what the upgrade made of them. A test calls
 * writeFile() first and open() second, because the first statement is what opens the file and runs
 * the creation and upgrade steps. After that it compares the printed console lines, the stored
 * version number, the columns and the rows. The shape of the tables and the stamped version are
 * separate inputs, so a file can claim a version its tables do not match.
 */
#include "core/database/app_migrations.h"

#include <QSet>

#include <gtest/gtest.h>

#include "core/database/database_test_fixture.h"
#include "core/database/sqlite_connection.h"
#include "platform/console.h"

namespace {

// One column as "PRAGMA table_info" reports it.
struct StoredColumn
{
    // These are compared as SQLite reports them, so the default is the SQL text of the expression
    // with its quotes: 'group' and "group" count as different defaults although both yield the
    // same value.
    QString type;
    bool notNull = false;
    QString defaultValue;

    bool operator==(const StoredColumn &) const = default;
};

// A table statement of an older schema: the current one without `dropped`.
QString olderStatement(const TableInfo &current, const QStringList &dropped)
{
    // Works on a copy, because info() describes the schema the rest of the program uses. Only the
    // column list shrinks; the primary key is left alone, so a key column must not be dropped
    // here.
    TableInfo older = current;
    older.columns.removeIf([&](const ColumnInfo &column) { return dropped.contains(column.name); });
    return older.createStatement();
}

// writeFile() compares these with < and >=, so the enumerators have to stay in order of age. A new
// shape goes at the end.
enum class Shape {
    Version1, // the first tables, before attendance, centres and groups
    Version3, // attendance added, every table scoped to a centre
    Version4, // groups and enrolments, sessions linked to a group
    Version5, // expenses
    Version6,
};

// Writes a file as the program of that time left it, with one student and one group in it.
void writeFile(const QString &path, Shape shape, int userVersion)
{
    // The connection is local to this function, so it is gone before the fixture's database opens
    // the same file.
    SqliteConnection file;
    file.open(path);
    // Centres came after the first version, so only that shape loses center_id; for the later ones
    // the list is empty and the statements come out as they are today.
    const QStringList noCenter = shape == Shape::Version1 ? QStringList { "center_id" } : QStringList {};
    file.execute(olderStatement(StudentsTable::info(), noCenter));
    file.execute(olderStatement(SubjectsTable::info(), noCenter));
    file.execute(olderStatement(RoomsTable::info(), noCenter));
    // The link to a group arrived with Version4. Version1 therefore drops center_id and group_id,
    // Version3 drops group_id alone, and Version4 onwards drops nothing.
    file.execute(olderStatement(SessionsTable::info(),
        shape <= Shape::Version3 ? noCenter + QStringList { "group_id" } : QStringList {}));
    file.execute(olderStatement(PaymentsTable::info(), noCenter));
    file.execute(StudentSubjectsTable::info().createStatement());
    // Version1 gets no attendance table at all, so the upgrade has to create it.
    if (shape >= Shape::Version3)
        file.execute(AttendanceTable::info().createStatement());
    if (shape >= Shape::Version4) {
        // Groups exist from Version4, but their type and payment method arrived with Version6, so
        // Version4 and Version5 files need both columns added to an existing table.
        file.execute(olderStatement(GroupsTable::info(),
            shape < Shape::Version6 ? QStringList { "group_type", "payment_method" } : QStringList {}));
        file.execute(GroupEnrollmentsTable::info().createStatement());
        // The columns are named one by one, so the same insert fits groups with and without the
        // two later columns. The 3 current students are what the tests look for after the upgrade.
        file.execute(
            "INSERT INTO groups (id, center_id, course_id, group_name, max_students, current_students, "
            "status, is_active) VALUES ('g1', 'c1', 'math', 'Math A', 20, 3, 'active', 1)");
    }
    if (shape >= Shape::Version5)
        file.execute(ExpensesTable::info().createStatement());
    if (shape >= Shape::Version6) {
        file.execute(MaterialsTable::info().createStatement());
        file.execute(MaterialSalesTable::info().createStatement());
    }
    // Version1 has no center_id to fill, hence two statements. Both give just the required columns
    // that have no default. No subject is ever inserted, and open() counts on that.
    file.execute(shape == Shape::Version1
            ? QString("INSERT INTO students (id, name, phone, stage, status) VALUES ('st1', 'Old', '0100', "
                      "'grade 1', 'active')")
            : QString("INSERT INTO students (id, center_id, name, phone, stage, status) VALUES ('st1', 'c1', "
                      "'Old', '0100', 'grade 1', 'active')"));
    // Stamped as passed and not derived from the shape: tests pair Version1 with 0, Version4 with
    // 7 and Version6 with 8 to get files whose number and tables disagree.
    file.setUserVersion(userVersion);
}

// Adds to the shared database fixture a captured console and readers for the stored schema. The
// readers go through db, so they too would open the file if nothing had before; call open() first
// to have the printed lines checked.
class AppMigrationsTest : public DatabaseTest
{
protected:
    // Opens the file through its first statement and returns the console lines it printed.
    QStringList open()
    {
        // Any statement would do to trigger the opening. Counting subjects also gives a known
        // answer, since writeFile() leaves that table empty.
        EXPECT_EQ(db.subjects().count(), 0);
        QStringList lines;
        for (const QString &line : console.lines()) {
            // Log entries are echoed with this prefix; dropping them leaves the lines the upgrade
            // steps print themselves.
            if (!line.startsWith("[log "))
                lines.append(line);
        }
        return lines;
    }

    int storedVersion() { return int(db.query("PRAGMA user_version;").first().at(0).toInteger()); }

    QMap<QString, StoredColumn> columnsOf(const QString &table)
    {
        QMap<QString, StoredColumn> columns;
        for (const ResultRow &row : db.query("SELECT * FROM pragma_table_info(?)", { table })) {
            columns.insert(row.value("name").toText(),
                StoredColumn { row.value("type").toText(), row.value("notnull").toInteger() != 0,
                    row.value("dflt_value").toText() });
        }
        // The map is sorted by column name, so the stored order of the columns is lost here.
        return columns;
    }

    QSet<QString> columnNamesOf(const QString &table)
    {
        // Kept in a variable because begin and end must come from the same list. A set is enough:
        // columns added by an upgrade sit at the end of the table, so their order differs from a
        // newly created one.
        const QStringList names = columnsOf(table).keys();
        return QSet<QString>(names.begin(), names.end());
    }

    // Every table holds every column of the current schema.
    void expectCurrentColumns()
    {
        for (const TableInfo *table : AppDatabase::allSchemaEntities()) {
            SCOPED_TRACE(table->name.toStdString());
            QSet<QString> declared;
            for (const ColumnInfo &column : table->columns)
                declared.insert(column.name);
            // Equality works both ways: a missing column fails, and so does a leftover one that
            // the schema does not declare. A missing table shows up as an empty set.
            EXPECT_EQ(columnNamesOf(table->name), declared);
        }
    }

    ConsoleCapture console;
};

// No shape contains a teachers table, so this step fails on files older than the centres. The
// tests expect the failure to be printed and the upgrade to carry on to version 7.
const QString kTeachersLine = "⚠️ Could not add center_id to teachers: no such table: teachers (code 1)";
// A Version1 file has no attendance table, so the upgrade creates it whole, center_id included,
// and the later step that adds center_id finds it already there.
const QString kAttendanceLine
    = "⚠️ Could not add center_id to attendance: duplicate column name: center_id (code 1)";
// The same happens to groups in files older than Version4: created whole, then asked to take
// group_type again.
const QString kGroupsLine
    = "⚠️ Could not add new columns to groups: duplicate column name: group_type (code 1)";

} // namespace

TEST_F(AppMigrationsTest, UpgradesAVersion6FileByAddingTheDayListsAndKeepsItsRows)
{
    writeFile(filePath(), Shape::Version6, 6);
    // An empty list means that no step failed, because a failed step prints a line.
    EXPECT_EQ(open(), QStringList {});
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    EXPECT_EQ(columnsOf("attendance_day_lists").value("key"), (StoredColumn { "TEXT", true, "" }));
    EXPECT_EQ(countOf("attendance_day_lists"), 0);
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st1")).name, "Old");
    EXPECT_EQ(db.groups().selectOne(Groups::id.equals("g1")).currentStudents, 3);

    // Keyed by the list's key: a second list under the same key replaces the first.
    db.attendanceDayLists().insertOrReplace(AttendanceDayList { "cache_attendance_2026-01-15_c1", "[]" });
    db.attendanceDayLists().insertOrReplace(AttendanceDayList { "cache_attendance_2026-01-15_c1", "[{}]" });
    EXPECT_EQ(countOf("attendance_day_lists"), 1);
    EXPECT_EQ(db.attendanceDayLists()
                  .selectOne(AttendanceDayLists::key.equals("cache_attendance_2026-01-15_c1"))
                  .entries,
        "[{}]");
}

TEST_F(AppMigrationsTest, UpgradesAVersion5FileByAddingMaterialsAndTheGroupColumns)
{
    writeFile(filePath(), Shape::Version5, 5);
    EXPECT_EQ(open(), QStringList {});
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    const QMap<QString, StoredColumn> groups = columnsOf("groups");
    // Double quotes mark a column added by the upgrade step. A groups table created whole reports
    // 'group' in single quotes, as the Version3 test shows.
    EXPECT_EQ(groups.value("group_type"), (StoredColumn { "TEXT", true, "\"group\"" }));
    EXPECT_EQ(groups.value("payment_method"), (StoredColumn { "TEXT", true, "\"monthly\"" }));
    const GroupData existing = db.groups().selectOne(Groups::id.equals("g1"));
    // The row was written before these columns existed, so it reads their defaults. SQLite refuses
    // to add a NOT NULL column without a non-null default, which is why the steps must give one.
    EXPECT_EQ(existing.groupType, "group");
    EXPECT_EQ(existing.paymentMethod, "monthly");
    EXPECT_EQ(existing.currentStudents, 3);
}

TEST_F(AppMigrationsTest, UpgradesAVersion4FileByAddingExpensesToo)
{
    writeFile(filePath(), Shape::Version4, 4);
    // Groups already exist in this shape without the two later columns, so adding them succeeds
    // and kGroupsLine is not printed.
    EXPECT_EQ(open(), QStringList {});
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    EXPECT_EQ(countOf("expenses"), 0);
}

TEST_F(AppMigrationsTest, UpgradesAVersion3FileWithGroupsCreatedWhole)
{
    writeFile(filePath(), Shape::Version3, 3);
    EXPECT_EQ(open(), QStringList { kGroupsLine })
        << "groups was created with its columns; adding them fails";
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    // The word NULL here is the text of an explicit DEFAULT NULL in the added column, not a
    // missing value.
    EXPECT_EQ(columnsOf("sessions").value("group_id"), (StoredColumn { "TEXT", false, "NULL" }));
    EXPECT_EQ(columnsOf("groups").value("group_type"), (StoredColumn { "TEXT", true, "'group'" }));
}

TEST_F(AppMigrationsTest, UpgradesAVersion1FileScopingItsRowsToTheEmptyCentre)
{
    writeFile(filePath(), Shape::Version1, 1);
    // The list is ordered, so this also fixes the order of the steps: centres first, then the
    // group columns.
    EXPECT_EQ(open(), (QStringList { kTeachersLine, kAttendanceLine, kGroupsLine }));
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    // These are the tables of a Version1 file that gain the column. student_subjects is absent
    // because it has no center_id in the schema.
    for (const char *table : { "students", "subjects", "rooms", "sessions", "payments" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(columnsOf(table).value("center_id"), (StoredColumn { "TEXT", true, "\"\"" }));
    }
    const StudentData old = db.students().selectOne(Students::id.equals("st1"));
    EXPECT_EQ(old.centerId, "");
    EXPECT_EQ(old.name, "Old");

    // The typed layer works on the upgraded tables, whose added columns come last.
    db.students().insert(minimalStudent("st2"));
    // In a new table center_id is the second column, here it is the last; a layer that went by
    // position would mix up the values.
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st2")).centerId, "c1");
}

TEST_F(AppMigrationsTest, UpgradesAVersion0FileThatAlreadyHoldsOldTables)
{
    // SQLite reports version 0 for a file that was never stamped, so the number alone cannot tell
    // a new file from an old one. The tables it holds make the difference.
    writeFile(filePath(), Shape::Version1, 0);
    const QStringList lines = open();
    // One warning about the missing version, then the same three lines as for a Version1 file. The
    // assertion ends the test here if the list is shorter, before at(0) reads from it.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith(
        "⚠️ [AppDatabase] " + filePath() + " has no schema version but already holds tables"))
        << lines.at(0).toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList { kTeachersLine, kAttendanceLine, kGroupsLine }));
    // Four lines were printed but one warning was logged: the failed steps go to the console
    // without a warning entry.
    EXPECT_EQ(loggedEntries(LogLevel::warning).size(), 1);
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st1")).centerId, "");
}

TEST_F(AppMigrationsTest, CreatesTheMissingTablesOfAVersion0FileThatWasCutShort)
{
    // A creation stopped after the first tables: they already have today's columns.
    {
        // No version is set, so the file stays at 0, as after a creation that never reached its
        // end.
        SqliteConnection file;
        file.open(filePath());
        file.execute(StudentsTable::info().createStatement());
        file.execute(SubjectsTable::info().createStatement());
    }
    // The printed lines are not compared here; what counts is that the version and the columns end
    // up right.
    open();
    EXPECT_EQ(storedVersion(), 7);
    expectCurrentColumns();
}

TEST_F(AppMigrationsTest, LeavesAFileOfANewerVersionAsItIs)
{
    writeFile(filePath(), Shape::Version6, 8);
    {
        SqliteConnection file;
        // The extra table stands for something a newer program added and this one knows nothing
        // about.
        file.open(filePath());
        file.execute("CREATE TABLE lessons (id TEXT)");
    }
    const QStringList lines = open();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(),
        "⚠️ [AppDatabase] " + filePath()
            + " has schema version 8, newer than this program's 7; it is used as it is");
    const QStringList logged = loggedEntries(LogLevel::warning);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("schema version 8"));
    EXPECT_EQ(storedVersion(), 8) << "never stamped back";
    // The unknown table keeps its single column, so opening neither removed nor reshaped it.
    EXPECT_EQ(columnNamesOf("lessons"), QSet<QString> { "id" });
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st1")).name, "Old");
}

TEST_F(AppMigrationsTest, RunsNothingOnAFileAtTheCurrentVersion)
{
    // Left without "expenses" on purpose: any creation or upgrade step would add it.
    writeFile(filePath(), Shape::Version4, 7);
    EXPECT_EQ(open(), QStringList {});
    EXPECT_TRUE(columnNamesOf("expenses").isEmpty());
    EXPECT_FALSE(columnNamesOf("groups").contains("group_type"));
    EXPECT_EQ(storedVersion(), 7);
}
