/*
 * Exercises the database object from its transactions and batches to the ways in which opening or
 * writing a file can fail. The DatabaseTest cases work on the fixture's database, while the
 * Database cases create their own on a chosen path, often after preparing a damaged, blocked or
 * clashing file there. Opening is lazy, so these tests run a statement first and then look at
 * isOpen(), openError() or openFailure(). The final test follows a refused write as far as the
 * process-wide storage status, which has to be reset between cases.
 */
#include "core/database/database.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sqlite3.h>
#include <sys/stat.h>

#include "core/database/batch.h"
#include "core/database/database_test_fixture.h"
#include "platform/app_paths.h"
#include "platform/console.h"
#include "platform/local_storage_status.h"
#include "support/read_only_file.h"

namespace {

// The two ids together form the primary key, so making the same pair twice gives a row that a
// plain insert rejects.
StudentSubjectsCompanion takes(const QString &studentId, const QString &subjectId)
{
    StudentSubjectsCompanion row;
    row.studentId = studentId;
    row.subjectId = subjectId;
    return row;
}

// A failed assertion in here ends just this helper and not the calling test, and it compiles only
// because the function returns void. The file is closed when the function returns, so the bytes
// are written out before the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST_F(DatabaseTest, TransactionCommitsWhenItsWorkReturns)
{
    // The value the work returns becomes the result of transaction(). The count runs inside, on
    // the same connection, so it already sees both uncommitted rows.
    const qint64 counted = db.transaction([&] {
        db.students().insert(minimalStudent("st1"));
        db.students().insert(minimalStudent("st2"));
        return db.students().count();
    });
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(countOf("students"), 2);
}

TEST_F(DatabaseTest, TransactionRollsBackWhenItsWorkThrows)
{
    db.students().insert(minimalStudent("st0"));
    // The work does an insert and an update before it throws, so both kinds of change have to be
    // undone. The exception must also reach the caller with its own type, not wrapped in a
    // database error.
    EXPECT_THROW(db.transaction([&] {
        db.students().insert(minimalStudent("st1"));
        StudentsCompanion renamed;
        // Only the name is set; the other columns of st0 are not part of the update.
        renamed.name = "Changed";
        db.students().update(renamed, Students::id.equals("st0"));
        throw std::runtime_error("Not enough quantity in stock");
    }),
        std::runtime_error);
    EXPECT_EQ(countOf("students"), 1);
    EXPECT_EQ(db.students().selectOne(Students::id.equals("st0")).name, "منى");

    // The connection is usable again at once.
    db.students().insert(minimalStudent("st1"));
    EXPECT_EQ(countOf("students"), 2);
}

TEST_F(DatabaseTest, NestedTransactionUndoesOnlyItsOwnWork)
{
    db.transaction([&] {
        db.students().insert(minimalStudent("st1"));
        // Catching the error inside the outer work is what keeps the outer transaction alive. If
        // it escaped, st1 would be rolled back as well.
        try {
            db.transaction([&] {
                db.students().insert(minimalStudent("st2"));
                // This key was already inserted by the outer transaction, so the inner one fails
                // here and takes st2 with it.
                db.students().insert(minimalStudent("st1"));
            });
        } catch (const DatabaseException &) {
        }
        db.students().insert(minimalStudent("st3"));
    });
    // st1 and st3 remain: one written before the failed inner transaction, one after it.
    EXPECT_EQ(db.students().count(), 2);
    EXPECT_EQ(db.students().selectOneOrNone(Students::id.equals("st2")), std::nullopt);
}

TEST_F(DatabaseTest, BatchWritesEverythingOrNothing)
{
    db.batch([&](Batch &batch) {
        // The pairs go in before their student and name subjects this test never stores, so the
        // batch must not depend on the parent rows being there.
        batch.insertAll(db.studentSubjects(),
            QList<StudentSubjectsCompanion> { takes("st1", "math"), takes("st1", "physics") });
        batch.insert(db.students(), minimalStudent("st1"));
    });
    EXPECT_EQ(countOf("student_subjects"), 2);

    // A duplicate key fails in SQLite, after the first rows were written: all are undone.
    EXPECT_THROW(db.batch([&](Batch &batch) {
        // The pair st1 and math is already stored by the batch above. The two pairs before it are
        // new and would succeed alone, so a count still at 2 shows they were undone.
        batch.insertAll(db.studentSubjects(),
            QList<StudentSubjectsCompanion> {
                takes("st2", "math"), takes("st2", "arabic"), takes("st1", "math") });
        batch.deleteAll(db.students());
    }),
        DatabaseException);
    EXPECT_EQ(countOf("student_subjects"), 2);
    EXPECT_EQ(countOf("students"), 1);

    // A refused partial row stops the batch before any statement runs.
    StudentsCompanion nameless = minimalStudent("st9");
    // The name is required and has no default, so a row without it is refused by the program
    // before SQLite sees it.
    nameless.name = Field<QString>::absent();
    EXPECT_THROW(db.batch([&](Batch &batch) {
        // Listed ahead of the refused row on purpose: had it taken effect, the two pairs would be
        // gone.
        batch.deleteAll(db.studentSubjects());
        batch.insertAll(db.students(), QList<StudentsCompanion> { minimalStudent("st8"), nameless });
    }),
        InvalidDataException);
    EXPECT_EQ(countOf("student_subjects"), 2);
    EXPECT_EQ(countOf("students"), 1);
}

TEST_F(DatabaseTest, BatchUpsertsAWholeRosterTouchingOnlyTheSetColumns)
{
    QList<StudentsCompanion> roster;
    for (int i = 0; i < 500; ++i)
        roster.append(minimalStudent(QStringLiteral("st%1").arg(i)));
    // The table is still empty, so each of the 500 rows takes the insert path of the upsert.
    db.batch([&](Batch &batch) { batch.insertAll(db.students(), roster, InsertMode::InsertOrUpdate); });
    EXPECT_EQ(db.students().count(), 500);

    // The address is a column the roster rows below leave unset, so it shows whether the upsert
    // touches more than it was given.
    StudentsCompanion withAddress;
    withAddress.address = "Giza";
    db.students().update(withAddress, Students::id.equals("st7"));
    QList<StudentsCompanion> renamed;
    // Picks st0, st7, st14 and so on up to st497, which makes 72 rows; st7, with its address, is
    // among them.
    for (int i = 0; i < 500; i += 7) {
        StudentsCompanion student = minimalStudent(QStringLiteral("st%1").arg(i));
        student.name = QStringLiteral("Student %1").arg(i);
        student.isSynced = true;
        renamed.append(student);
    }
    db.batch([&](Batch &batch) { batch.insertAll(db.students(), renamed, InsertMode::InsertOrUpdate); });
    const StudentData seventh = db.students().selectOne(Students::id.equals("st7"));
    EXPECT_EQ(seventh.name, "Student 7");
    EXPECT_TRUE(seventh.isSynced);
    // Replacing the row outright would have put the default address back. It survives because the
    // upsert writes only the fields that are set.
    EXPECT_EQ(seventh.address, "Giza");
    // Just the 72 renamed students are marked as synced; the other 428 rows keep their earlier
    // value.
    EXPECT_EQ(db.students().count(Students::isSynced.equals(true)), renamed.size());
}

TEST_F(DatabaseTest, ReadsRowsOneAtATimeAndAReaderThatStopsLeavesTheStatementReady)
{
    for (const char *id : { "st1", "st2", "st3" })
        db.students().insert(minimalStudent(id));
    const QString sql = QStringLiteral("SELECT name, id FROM students WHERE id <> ? ORDER BY id");
    // Runs the text with one bound id to skip and collects the ids it sees. The reader throws once
    // it holds stopAt ids and another row arrives; with -1 that can never happen, because a list's
    // size is not negative.
    auto idsRead = [&](const QString &text, const QString &skipped, int stopAt) {
        QStringList ids;
        db.forEachRow(text, { skipped }, [&](const StatementRow &row) {
            if (ids.size() == stopAt)
                throw std::runtime_error("reader stopped");
            // Looked up by name on each row: id is the second column in one of the texts below and
            // the only column in another.
            ids.append(row.at(row.requiredIndexOf("id")).toText());
        });
        return ids;
    };
    EXPECT_EQ(idsRead(sql, "st2", -1), QStringList({ "st1", "st3" }));
    // Skipping st1 leaves st2 and st3. The first is collected, the second arrives with one id in
    // the list and the reader throws, so the statement is abandoned halfway.
    EXPECT_THROW(idsRead(sql, "st1", 1), std::runtime_error);
    // Reset after the stop: the next run starts from its first row, with its own value bound.
    EXPECT_EQ(idsRead(sql, "st3", -1), QStringList({ "st1", "st2" }));
    // The same text made apart, and another text between two runs of one.
    const QString equal
        = QStringLiteral("SELECT name, id FROM students WHERE id <> ?") + QStringLiteral(" ORDER BY id");
    // The text is equal but lives in a separate string, so a prepared statement kept for reuse
    // must not be tied to one particular string object.
    EXPECT_EQ(idsRead(equal, "st1", -1), QStringList({ "st2", "st3" }));
    EXPECT_EQ(idsRead("SELECT id FROM students WHERE id = ?", "st2", -1), QStringList({ "st2" }));
    // Back to the first text after a different one ran, to show that neither its bound value nor
    // its position was left over.
    EXPECT_EQ(idsRead(sql, "st2", -1), QStringList({ "st1", "st3" }));

    // Guards against a silent pass: without the flag, a call that threw nothing would skip the
    // message check unnoticed.
    bool threw = false;
    try {
        // At least one row has to match, since the lookup runs inside the reader; skipping st1
        // leaves two.
        db.forEachRow(sql, { "st1" }, [](const StatementRow &row) { row.requiredIndexOf("phone"); });
    } catch (const DatabaseException &error) {
        threw = true;
        EXPECT_EQ(error.message(), "The result has no column named \"phone\"");
    }
    EXPECT_TRUE(threw);
}

TEST_F(DatabaseTest, RefusesTextHoldingMoreThanOneStatement)
{
    // The second statement is the one to watch: if it had run, the payments table would be missing
    // from the count below.
    EXPECT_THROW(db.execute("DELETE FROM students; DROP TABLE payments"), DatabaseException);
    EXPECT_EQ(
        db.query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'payments'").first().at(0).toInteger(), 1);
}

TEST(Database, TouchesNoFileBeforeItsFirstStatement)
{
    AppDatabase db;
    // With no path given, the database belongs in the documents folder under this name. The check
    // has to come before the count, which creates the file.
    const QString file = QDir(AppPaths::documents()).filePath("kestrova.sqlite");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(db.isOpen());
    // Not open yet is different from failed to open: there is no error before the first attempt.
    EXPECT_EQ(db.openError(), std::nullopt);
    EXPECT_EQ(db.students().count(), 0);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(db.isOpen());
}

TEST(Database, AFileThatCannotBeOpenedFailsEveryStatementLoudlyUntilItCan)
{
    const QString path = TestEnvironment::tempPath() + "/kestrova.sqlite";
    // Enough bytes for SQLite to read a header, but not the header of a database, so the file is
    // rejected as soon as it is used.
    writeFile(path, QByteArray(4096, 'x'));
    ConsoleCapture console;
    AppDatabase db(path);
    // Counts the announcements about the opening state, which others can use to show or clear an
    // error.
    QSignalSpy changes(&db, &ChangeNotifier::changed);

    EXPECT_THROW(db.students().count(), DatabaseException);
    EXPECT_FALSE(db.isOpen());
    ASSERT_TRUE(db.openError());
    EXPECT_TRUE(db.openError()->contains("file is not a database")) << db.openError()->toStdString();
    EXPECT_EQ(changes.count(), 1);
    // Writes fail as loudly as reads: nothing pretends to have been saved.
    EXPECT_THROW(db.students().insert(minimalStudent("st1")), DatabaseException);
    EXPECT_THROW(db.clearAllData(), DatabaseException);

    const QStringList critical = loggedEntries(LogLevel::critical);
    // Three statements have failed by now, and each tried the file. Only the first failure is
    // logged, so a broken file does not flood the log.
    ASSERT_EQ(critical.size(), 1) << "the same failure is logged once";
    EXPECT_TRUE(critical.first().startsWith(
        "Could not open the local database " + path + ": file is not a database"));

    // The next statement tries the file anew.
    QFile::remove(path);
    // With the bad file gone, the same object creates a new one; no restart is needed for this
    // kind of failure.
    EXPECT_EQ(db.students().count(), 0);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.openError(), std::nullopt);
    // Two in all: one for the first failure and one for the recovery. The repeated failures in
    // between announced nothing.
    EXPECT_EQ(changes.count(), 2);
}

TEST(Database, AFailedCreationStaysWithTheConnection)
{
    // An index named like one of the tables makes its table statement fail, even with IF NOT EXISTS.
    const QString path = TestEnvironment::tempPath() + "/kestrova.sqlite";
    {
        // A separate connection prepares the clash, in its own block so that it is gone before the
        // application's database opens the file.
        SqliteConnection hand;
        hand.open(path);
        hand.execute("CREATE TABLE notes (id TEXT)");
        hand.execute("CREATE INDEX rooms ON notes (id)");
    }
    ConsoleCapture console;
    AppDatabase db(path);
    try {
        db.students().count();
        FAIL() << "the creation did not fail";
    } catch (const DatabaseException &error) {
        EXPECT_TRUE(QString(error.what()).contains("there is already an index named rooms")) << error.what();
    }
    EXPECT_EQ(loggedEntries(LogLevel::critical).size(), 1);

    {
        SqliteConnection hand;
        hand.open(path);
        hand.execute("DROP INDEX rooms");
        // The version would mark the creation as complete. Leaving it at 0 is what makes the next
        // start run the steps again.
        EXPECT_EQ(hand.userVersion(), 0) << "the version is not written after a failure";
    }
    // The clash is already removed, yet this object keeps failing. That differs from a file that
    // cannot be opened, which is tried again on the next statement.
    EXPECT_THROW(db.students().count(), DatabaseException) << "the error stays for this run";
    ASSERT_TRUE(db.openError());
    EXPECT_TRUE(db.openError()->contains("rooms"));

    // A second object on the same path stands for the next start of the program.
    AppDatabase nextRun(path);
    EXPECT_EQ(nextRun.students().count(), 0) << "the next start runs the steps again";
}

TEST(Database, AFolderThatCannotBeMadeFailsTheOpening)
{
    // An ordinary file where a folder is needed: nothing can be created beneath it, whatever the
    // permissions.
    const QString blocker = TestEnvironment::tempPath() + "/not-a-folder";
    writeFile(blocker, "x");
    ConsoleCapture console;
    AppDatabase db(blocker + "/documents/kestrova.sqlite");
    EXPECT_THROW(db.students().count(), DatabaseException);
    ASSERT_TRUE(db.openError());
    EXPECT_TRUE(db.openError()->contains("Could not create the folder"));
    EXPECT_EQ(loggedEntries(LogLevel::critical).size(), 1);
}

TEST(Database, CreatesTheMissingFoldersOfItsFile)
{
    const QString path = TestEnvironment::tempPath() + "/a/b/kestrova.sqlite";
    AppDatabase db(path);
    // The folders a and b do not exist until this first statement opens the database.
    db.students().insert(minimalStudent("st1"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST(Database, KeepsItsFileAndTheFoldersItMakesForItsOwnerOnly)
{
    // With this mask new files would normally come out as 0644 and folders as 0755, readable by
    // others, so the narrower modes below must come from the program. The mask applies to the
    // whole process and is therefore put back at the end.
    const mode_t umaskBefore = ::umask(022);
    // Keeps the permission bits and drops the file type. A missing file gives -1, which matches no
    // expected mode.
    const auto modeOf = [](const QString &path) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    const QString path = TestEnvironment::tempPath() + "/a/b/kestrova.sqlite";
    AppDatabase db(path);
    int logMode = -1;
    int sharedIndexMode = -1;
    // The two side files are measured while the connection is in use, because SQLite removes them
    // when the last connection closes.
    db.transaction([&] {
        db.students().insert(minimalStudent("st1"));
        logMode = modeOf(path + "-wal");
        sharedIndexMode = modeOf(path + "-shm");
    });
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(logMode, 0600) << "the write-ahead log holds the same rows";
    EXPECT_EQ(sharedIndexMode, 0600);
    EXPECT_EQ(modeOf(TestEnvironment::tempPath() + "/a"), 0700);
    EXPECT_EQ(modeOf(TestEnvironment::tempPath() + "/a/b"), 0700);

    // A file an earlier version left readable by everyone is narrowed when it is opened.
    const QString older = TestEnvironment::tempPath() + "/older.sqlite";
    {
        // Closed at the end of the block, so the file is opened afresh after its mode has been
        // widened.
        AppDatabase first(older);
        first.students().insert(minimalStudent("st1"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0644), 0);
    AppDatabase reopened(older);
    EXPECT_EQ(reopened.students().count(), 1);
    EXPECT_EQ(modeOf(older), 0600);
    ::umask(umaskBefore);
}

TEST(Database, TellsWhichStepOfTheOpeningFailedAndWhereTheFileIs)
{
    ConsoleCapture console;
    const QString temp = TestEnvironment::tempPath();
    // Each preparation makes a different step of the opening fail: unreadable content, a file in
    // place of a folder, a folder in place of the file, and a name clash during creation.
    writeFile(temp + "/garbage.sqlite", QByteArray(4096, 'x'));
    writeFile(temp + "/blocker", "x");
    QDir().mkpath(temp + "/folder.sqlite");
    {
        SqliteConnection hand;
        hand.open(temp + "/clash.sqlite");
        hand.execute("CREATE TABLE notes (id TEXT)");
        hand.execute("CREATE INDEX rooms ON notes (id)");
    }
    const struct
    {
        const char *name;
        QString path;
        DatabaseOpenFailure::Stage stage;
        // Compared with the low byte of the reported code, since SQLite may report an extended
        // code with more detail above it. It is 0 for the folder, where SQLite was never asked.
        int primaryCode;
    } cases[] = {
        { "not a database", temp + "/garbage.sqlite", DatabaseOpenFailure::Stage::file, 26 },
        { "a folder in the file's place", temp + "/folder.sqlite", DatabaseOpenFailure::Stage::file, 14 },
        { "a folder that cannot be made", temp + "/blocker/documents/kestrova.sqlite",
            DatabaseOpenFailure::Stage::folder, 0 },
        { "a schema that cannot be created", temp + "/clash.sqlite", DatabaseOpenFailure::Stage::upgrade, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppDatabase db(c.path);
        EXPECT_THROW(db.students().count(), DatabaseException);
        // Has to hold before the pointer-like accesses below, which need a value.
        ASSERT_TRUE(db.openFailure());
        EXPECT_EQ(db.openFailure()->stage, c.stage);
        EXPECT_EQ(db.openFailure()->path, c.path);
        EXPECT_EQ(db.openFailure()->code & 0xFF, c.primaryCode);
        // Both accessors must tell the same story: the failure's detail is the very text of the
        // open error.
        EXPECT_EQ(db.openFailure()->detail, *db.openError());
    }
}

namespace {

// Fills the file until the machine refuses: a big enough roster always needs new pages.
void writeUntilRefused(AppDatabase &database, const QString &idPrefix)
{
    // The limit only keeps the loop finite. At about 2,000 characters a row it amounts to some 20
    // MB, and the refusal is expected long before; it leaves the loop as an exception. A normal
    // return means that no write was refused.
    for (int i = 0; i < 10'000; ++i) {
        // The prefix keeps two runs on one database apart. A repeated id would fail as a duplicate
        // key, which is a different error from the refusal wanted here.
        StudentsCompanion student = minimalStudent(idPrefix + QString::number(i));
        student.address = QString(2000, QLatin1Char('x'));
        database.students().insert(student);
    }
}

} // namespace

TEST(Database, AWriteTheMachineRefusesIsToldOnceWithItsCause)
{
    const QString readOnlyPath = TestEnvironment::tempPath() + QStringLiteral("/read-only.sqlite");
    {
        AppDatabase made(readOnlyPath);
        // One row is stored while the file is still writable, so the test can show at the end that
        // reading goes on working.
        made.students().insert(minimalStudent(QStringLiteral("s-kept")));
    }
    ReadOnlyFile readOnly(readOnlyPath);
    // An account such as root can write despite the file's permissions, and then there is no
    // refusal to test.
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "this machine lets the test write any file";
    AppDatabase refusing(readOnlyPath);
    const QString fullPath = TestEnvironment::tempPath() + QStringLiteral("/full.sqlite");
    AppDatabase full(fullPath);
    // A disk that is full, for this file alone: SQLite may not grow it past its present size.
    const qint64 pages = full.query(QStringLiteral("PRAGMA page_count")).first().at(0).toInteger();
    // The limit belongs to this connection and is not stored in the file, so the same object must
    // be used for the writes below.
    full.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));

    const struct
    {
        const char *name;
        AppDatabase &database;
        QString path;
        int code;
        LocalStorageStatus::Cause cause;
    } cases[] = {
        { "a read-only file", refusing, readOnlyPath, SQLITE_READONLY,
            LocalStorageStatus::Cause::noPermission },
        { "a full disk", full, fullPath, SQLITE_FULL, LocalStorageStatus::Cause::diskFull },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is shared by the whole process; without a reset the second case would still
        // see the problem of the first.
        LocalStorageStatus::reset();
        ConsoleCapture console;
        try {
            writeUntilRefused(c.database, QStringLiteral("s-"));
            ADD_FAILURE() << "every write was taken";
        } catch (const DatabaseException &error) {
            // The low byte holds the primary code, so an extended variant of the same error passes
            // too.
            EXPECT_EQ(error.code() & 0xFF, c.code) << error.what();
            EXPECT_TRUE(isLocalStorageFailure(std::make_exception_ptr(error)));
        }
        // A second refusal under fresh ids, so that the single console line below proves
        // something.
        EXPECT_THROW(writeUntilRefused(c.database, QStringLiteral("again-")), DatabaseException);

        const std::optional<LocalStorageStatus::Problem> problem = LocalStorageStatus::instance().problem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->store, LocalStorageStatus::Store::database);
        EXPECT_EQ(problem->cause, c.cause);
        EXPECT_EQ(problem->path, c.path);
        EXPECT_EQ(console.linesStartingWith(QStringLiteral("❌ [Storage] ")).size(), 1)
            << "told once, not per write";
    }
    // Just the row stored at the start: none of the refused ones got in.
    EXPECT_EQ(refusing.students().count(), 1) << "a read-only file is still read";

    // A statement at fault is its own business, not the machine's.
    LocalStorageStatus::reset();
    // The table does not exist, so the statement is wrong while the disk is not to blame. The
    // status stays empty, although the same database reported a full disk a moment ago.
    EXPECT_THROW(full.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")), DatabaseException);
    EXPECT_FALSE(LocalStorageStatus::instance().problem().has_value());
}
