/*
 * Pins what the local SQLite database promises: its tables and version, the members an insert must
 * supply, the defaults it stores for the others, and a wipe that either empties everything or
 * changes nothing. The schema test opens a database of its own in the documents folder, the
 * required members are checked without any database, and the remaining tests work on the fixture's
 * db. The two wipe tests start from fillEveryTable() and then walk allSchemaEntities(), so they
 * cover each table listed there.
 */
#include "core/database/app_database.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include "core/database/database_test_fixture.h"
#include "platform/app_paths.h"

namespace {

// Marks a column that must hold the time of the insert.
const SqlValue kNow = SqlValue("<now>");

// Puts exactly one row into each of the thirteen tables. The failed wipe expects a count of 1
// everywhere, so a table added to the schema needs a row here as well, or that test finds 0.
void fillEveryTable(AppDatabase &db)
{
    db.students().insert(minimalStudent("st1"));
    db.subjects().insert(SubjectsCompanion { .id = "sub1", .centerId = "c1", .name = "Math" });
    db.rooms().insert(RoomsCompanion { .id = "r1", .centerId = "", .number = "101", .name = "Hall" });
    db.sessions().insert(SessionsCompanion { .id = "se1",
        .centerId = "c1",
        .subjectId = "sub1",
        .roomId = "r1",
        .dayOfWeek = 0,
        .startTime = "16:00",
        .endTime = "17:30" });
    db.payments().insert(PaymentsCompanion {
        .id = "p1", .centerId = "c1", .studentId = "st1", .amount = 150.0, .type = "cash" });
    db.studentSubjects().insert(StudentSubjectsCompanion { .studentId = "st1", .subjectId = "sub1" });
    db.attendance().insert(AttendanceCompanion { .id = "a1",
        .centerId = "c1",
        .studentId = "st1",
        .date = QDateTime::currentDateTime(),
        .status = "present" });
    db.groups().insert(minimalGroup("g1"));
    db.groupEnrollments().insert(GroupEnrollmentsCompanion { .id = "e1",
        .groupId = "g1",
        .studentId = "st1",
        .enrollmentDate = "2026-01-15T10:00:00.000",
        .status = "active" });
    // Expenses are inserted as a full ExpenseData, with the date, sync flag and update time given
    // here, where the other tables can leave such members to their defaults.
    db.expenses().insert(ExpenseData { .id = "x1",
        .centerId = "c1",
        .amount = 500.0,
        .description = "Rent",
        .type = "rent",
        .date = QDateTime::currentDateTime(),
        .isSynced = false,
        .updatedAt = QDateTime::currentDateTime() });
    db.materials().insert(MaterialsCompanion::insert("m1", "c1", "Grammar notes", 40.0));
    db.materialSales().insert(MaterialSalesCompanion::insert("ms1", "c1", "m1", "st1", 2, 80.0));
    db.attendanceDayLists().insert(AttendanceDayList { "cache_attendance_2026-01-15_c1", "[]" });
}

} // namespace

TEST(AppDatabase, CreatesTheThirteenTablesInSchemaOrderInTheDocumentsFolder)
{
    AppDatabase db;
    // Reading a table comes before the search for the file: once this succeeds, the database has
    // been opened and its tables exist.
    EXPECT_EQ(db.students().count(), 0);
    EXPECT_TRUE(QFile::exists(QDir(AppPaths::documents()).filePath("kestrova.sqlite")));
    EXPECT_EQ(AppDatabase::defaultFilePath(), QDir(AppPaths::documents()).filePath("kestrova.sqlite"));

    QStringList tables;
    // In a new database the rowids of sqlite_master follow the order of creation, so this compares
    // the order as well as the names. An AUTOINCREMENT column would also show up here, because
    // SQLite then adds a table of its own.
    for (const ResultRow &row :
        db.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
        tables.append(row.at(0).toText());
    EXPECT_EQ(tables,
        (QStringList { "students", "subjects", "rooms", "sessions", "payments", "student_subjects",
            "attendance", "groups", "group_enrollments", "expenses", "materials", "material_sales",
            "attendance_day_lists" }));
    // SQLite makes the sqlite_autoindex_ entries itself for primary keys and unique constraints,
    // so they are left out of the count; an index created by a statement of its own would be
    // counted.
    EXPECT_EQ(
        db.query(
              "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('view', 'trigger') OR (type = 'index' AND "
              "name NOT LIKE 'sqlite_autoindex_%')")
            .first()
            .at(0)
            .toInteger(),
        0)
        << "nothing else is created";
    // A new SQLite file starts at version 0, so 7 can only be there because the program wrote it.
    EXPECT_EQ(db.query("PRAGMA user_version;").first().at(0).toInteger(), 7);
    // With enforcement off, SQLite accepts a row that names a student, room or group which is not
    // stored.
    EXPECT_EQ(db.query("PRAGMA foreign_keys;").first().at(0).toInteger(), 0);
}

TEST(AppDatabase, RequiresOnInsertExactlyTheColumnsWithoutNullOrDefault)
{
    // Turns member names into the full messages, for example "id" into "id is required but
    // absent". The lists are compared in order, so members must be given in the order problemsOf()
    // reports them.
    const auto required = [](const QStringList &members) {
        QStringList problems;
        for (const QString &member : members)
            problems.append(member + " is required but absent");
        return problems;
    };
    const struct
    {
        const char *table;
        // The empty row {} is of a different type for each table, so each call is wrapped in a
        // function to fit one array. The second argument is true for an insert and false for an
        // update.
        std::function<QStringList()> problemsOfAnEmptyRow;
        QStringList members;
    } cases[] = {
        { "students", [] { return StudentsTable::problemsOf({}, true); },
            { "id", "centerId", "name", "phone", "stage", "status" } },
        { "student_subjects", [] { return StudentSubjectsTable::problemsOf({}, true); },
            { "studentId", "subjectId" } },
        { "subjects", [] { return SubjectsTable::problemsOf({}, true); }, { "id", "centerId", "name" } },
        { "payments", [] { return PaymentsTable::problemsOf({}, true); },
            { "id", "centerId", "studentId", "amount", "type" } },
        { "sessions", [] { return SessionsTable::problemsOf({}, true); },
            { "id", "centerId", "subjectId", "roomId", "dayOfWeek", "startTime", "endTime" } },
        { "attendance", [] { return AttendanceTable::problemsOf({}, true); },
            { "id", "centerId", "studentId", "date", "status" } },
        { "groups", [] { return GroupsTable::problemsOf({}, true); },
            { "id", "centerId", "courseId", "groupName", "maxStudents", "currentStudents", "status",
                "isActive" } },
        { "group_enrollments", [] { return GroupEnrollmentsTable::problemsOf({}, true); },
            { "id", "groupId", "studentId", "enrollmentDate", "status" } },
        { "rooms", [] { return RoomsTable::problemsOf({}, true); }, { "id", "centerId", "number", "name" } },
        { "materials", [] { return MaterialsTable::problemsOf({}, true); },
            { "id", "centerId", "name", "price" } },
        { "material_sales", [] { return MaterialSalesTable::problemsOf({}, true); },
            { "id", "centerId", "materialId", "studentId", "quantity", "totalPrice" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.problemsOfAnEmptyRow(), required(c.members));
    }
    EXPECT_EQ(StudentsTable::problemsOf({}, false), QStringList {}) << "an update needs no member";
}

TEST_F(DatabaseTest, StoresTheDefaultsOfAMinimalInsert)
{
    // Taken once, before the first insert. Each default time must lie between this and the moment
    // just after its own insert, both ends included, so an insert within the same second still
    // passes.
    const qint64 before = nowInSeconds();
    const struct
    {
        const char *table;
        // The row is found again by its id column, so a table listed here must have one.
        QString id;
        std::function<void()> insert;
        // Only the columns named here are compared; any other column of the row goes unchecked.
        QMap<QString, SqlValue> expected;
    } cases[] = {
        { "students", "st1", [&] { db.students().insert(minimalStudent("st1")); },
            { { "address", "" }, { "created_at", kNow }, { "last_attendance", nullptr },
                { "parent_phone", nullptr }, { "email", nullptr }, { "image_url", nullptr },
                { "is_synced", 0 }, { "updated_at", kNow } } },
        { "subjects", "sub1",
            [&] {
                db.subjects().insert(SubjectsCompanion { .id = "sub1", .centerId = "c1", .name = "Math" });
            },
            { { "description", nullptr }, { "monthly_fee", 0.0 }, { "is_active", 1 }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "payments", "p1",
            [&] {
                db.payments().insert(PaymentsCompanion {
                    .id = "p1", .centerId = "c1", .studentId = "st1", .amount = 150.0, .type = "cash" });
            },
            { { "date", kNow }, { "description", nullptr }, { "is_synced", 0 }, { "updated_at", kNow } } },
        { "sessions", "se1",
            [&] {
                // This names room r1, which is inserted only by the later rooms case; that works
                // because references are not enforced.
                db.sessions().insert(SessionsCompanion { .id = "se1",
                    .centerId = "c1",
                    .subjectId = "sub1",
                    .roomId = "r1",
                    .dayOfWeek = 6,
                    .startTime = "16:00",
                    .endTime = "17:30" });
            },
            { { "group_id", nullptr }, { "status", "scheduled" }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "attendance", "a1",
            [&] {
                // A fixed time instead of the current one shows how dates are stored: the same
                // 1'700'000'000 is expected back as an integer, in whole seconds since the epoch.
                db.attendance().insert(AttendanceCompanion { .id = "a1",
                    .centerId = "c1",
                    .studentId = "st1",
                    .date = QDateTime::fromSecsSinceEpoch(1'700'000'000),
                    .status = "late" });
            },
            { { "session_id", nullptr }, { "date", 1'700'000'000LL }, { "notes", nullptr },
                { "check_in_time", nullptr }, { "check_out_time", nullptr }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "groups", "g1", [&] { db.groups().insert(minimalGroup("g1")); },
            { { "group_code", nullptr }, { "grade_level", nullptr }, { "description", nullptr },
                { "monthly_fee", nullptr }, { "is_active", 1 }, { "location_name", nullptr },
                { "group_type", "group" }, { "payment_method", "monthly" }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "group_enrollments", "e1",
            [&] {
                // The enrolment date is text, not a time in seconds, and must come back character
                // for character, with its milliseconds and the Z.
                db.groupEnrollments().insert(GroupEnrollmentsCompanion { .id = "e1",
                    .groupId = "g1",
                    .studentId = "st1",
                    .enrollmentDate = "2026-01-15T10:00:00.000Z",
                    .status = "active" });
            },
            { { "enrollment_date", "2026-01-15T10:00:00.000Z" }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "rooms", "r1",
            [&] {
                db.rooms().insert(
                    RoomsCompanion { .id = "r1", .centerId = "", .number = "101", .name = "Hall" });
            },
            { { "capacity", 0 }, { "equipment", nullptr }, { "status", "available" }, { "is_synced", 0 },
                { "updated_at", kNow } } },
        { "materials", "m1",
            [&] { db.materials().insert(MaterialsCompanion::insert("m1", "c1", "Notes", 40.0)); },
            { { "description", nullptr }, { "quantity_in_stock", 0 }, { "subject_id", nullptr },
                { "grade_level", nullptr }, { "is_synced", 0 }, { "updated_at", kNow } } },
        { "material_sales", "ms1",
            [&] {
                db.materialSales().insert(MaterialSalesCompanion::insert("ms1", "c1", "m1", "st1", 2, 80.0));
            },
            { { "date", kNow }, { "is_paid", 1 }, { "is_synced", 0 }, { "updated_at", kNow } } },
        { "expenses", "x1",
            [&] {
                // Plain SQL, because an ExpenseData carries its own date, sync flag and update
                // time. Leaving those columns out of the statement is what makes the table's own
                // defaults apply.
                db.execute(
                    "INSERT INTO expenses (id, center_id, amount, description, type) VALUES (?, ?, ?, ?, ?)",
                    { "x1", "c1", 500.0, "Rent", "rent" });
            },
            { { "date", kNow }, { "is_synced", 0 }, { "updated_at", kNow } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        c.insert();
        const qint64 after = nowInSeconds();
        const QMap<QString, SqlValue> stored = storedRow(c.table, "id", c.id);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // value() returns a default-made SqlValue for a missing key, so a misspelt or dropped
            // column has to be caught here before the comparison.
            ASSERT_TRUE(stored.contains(it.key()));
            // kNow is only a marker and is never compared with the stored value; it selects the
            // check against the range from before to after.
            if (it.value() == kNow) {
                EXPECT_EQ(stored.value(it.key()).type(), SqlValue::Type::Integer);
                EXPECT_GE(stored.value(it.key()).toInteger(), before);
                EXPECT_LE(stored.value(it.key()).toInteger(), after);
            } else {
                EXPECT_EQ(stored.value(it.key()), it.value());
            }
        }
    }

    // Each row type reads its table back.
    EXPECT_EQ(db.sessions().selectOne(Sessions::id.equals("se1")).status, "scheduled");
    // A NULL column comes back as an empty optional, so a missing session or fee stays distinct
    // from an empty text or a fee of 0.
    EXPECT_EQ(db.attendance().selectOne(Attendance::id.equals("a1")).sessionId, std::nullopt);
    EXPECT_EQ(db.groups().selectOne(Groups::id.equals("g1")).monthlyFee, std::nullopt);
    EXPECT_EQ(db.rooms().selectOne(Rooms::id.equals("r1")).status, "available");
    EXPECT_TRUE(db.materialSales().selectOne(MaterialSales::id.equals("ms1")).isPaid);
    EXPECT_EQ(db.expenses().selectOne(Expenses::id.equals("x1")).description, "Rent");
}

TEST_F(DatabaseTest, WipeEmptiesEveryTableAndKeepsSchemaAndVersion)
{
    fillEveryTable(db);
    // The CREATE statements are kept as text, so a wipe that dropped and remade a table with any
    // difference would show.
    const QList<ResultRow> schemaBefore
        = db.query("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");

    db.clearAllData();
    for (const TableInfo *table : AppDatabase::allSchemaEntities()) {
        SCOPED_TRACE(table->name.toStdString());
        EXPECT_EQ(countOf(table->name), 0);
    }
    const QList<ResultRow> schemaAfter = db.query("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");
    // Must hold before the loop, which uses the same index in both lists.
    ASSERT_EQ(schemaAfter.size(), schemaBefore.size());
    for (int i = 0; i < schemaBefore.size(); ++i)
        EXPECT_EQ(schemaAfter.at(i).value("sql"), schemaBefore.at(i).value("sql"));
    EXPECT_EQ(db.query("PRAGMA user_version;").first().at(0).toInteger(), 7);

    // Uses the id that fillEveryTable() had stored, so it shows that the old row is gone and that
    // the table still takes inserts.
    db.students().insert(minimalStudent("st1"));
    EXPECT_EQ(countOf("students"), 1);
}

TEST_F(DatabaseTest, AFailedWipeLeavesEveryTableAsItWas)
{
    // The rows are needed for the failure itself: a SQLite trigger fires once for each deleted
    // row, so on an empty attendance_day_lists it would never refuse.
    fillEveryTable(db);
    // The last table refuses its delete, after the others were emptied.
    db.execute(
        "CREATE TRIGGER keep_lists BEFORE DELETE ON attendance_day_lists BEGIN SELECT RAISE(ABORT, 'lists "
        "are kept'); END");
    try {
        db.clearAllData();
        // FAIL() leaves the test at once, so the counts below are read only after the wipe has
        // thrown.
        FAIL() << "the wipe did not fail";
    } catch (const DatabaseException &error) {
        // The trigger's own text must be in the message, which shows that the wipe failed for this
        // reason and not for another.
        EXPECT_TRUE(QString(error.what()).contains("lists are kept")) << error.what();
    }
    for (const TableInfo *table : AppDatabase::allSchemaEntities()) {
        SCOPED_TRACE(table->name.toStdString());
        // RAISE(ABORT) undoes only the statement that hit it, so the rows deleted earlier from the
        // other tables are back only if the whole wipe is rolled back as one transaction.
        EXPECT_EQ(countOf(table->name), 1);
    }
}
