/*
 * Drives BackupService's export, restore, share and pick calls against a fake backend, temporary
 * files and a stopped clock. Outcomes are read from four places: the returned result or exception,
 * the JSON file on disk, the requests the fake recorded and the captured console lines. The
 * fixture selects centre C1, and the tests mix in rows of C2 to show that they are neither
 * exported nor restored. A table has to be created through fake.table() before the service can use
 * it, so leaving one out is how a test makes its reading fail. Several tests export, clear the
 * fake's tables and restore from the file just written.
 */
#include "core/services/backup_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "core/error/message_exception.h"
#include "core/services/backup_file.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_picker.h"
#include "platform/key_value_store.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/qt_printers.h"
#include "support/recording_share_service.h"
#include "support/test_environment.h"

namespace {

// Qt reports the owner's bits and the current user's bits separately, so an exact comparison needs
// both sets. A group, other or execute bit on the file makes it unequal.
constexpr QFileDevice::Permissions ownerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

// A file that cannot be opened gives no bytes, which readBackup turns into an empty object; the
// caller's own expectations then fail.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held, since WriteOnly truncates. A failed ASSERT_TRUE leaves only
// this helper, so the calling test runs on with the failure recorded. The file is closed, and so
// flushed, on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Rows "<prefix>0001".. of one centre, each with a name.
QJsonArray rowsOf(const QString &prefix, int count, const QString &center)
{
    QJsonArray rows;
    for (int i = 1; i <= count; ++i) {
        // The padding makes text order equal number order: "s0002" sorts before "s0010", whereas
        // "s2" would sort after "s10". Exports read by ascending id, so the tests can rely on the
        // position of a row.
        rows.append(QJsonObject { { "id", prefix + QString::number(i).rightJustified(4, QLatin1Char('0')) },
            { "center_id", center }, { "name", QStringLiteral("اسم ") + QString::number(i) } });
    }
    return rows;
}

// The real backend client against the fake (anonymous key), centre "C1" chosen on this machine,
// the clock standing at 2024-03-05 14:07:09.123.
class BackupServiceTest : public ::testing::Test
{
protected:
    BackupServiceTest()
    {
        // The store is reached through a shared instance, so the choice is written again for each
        // test.
        KeyValueStore::instance().setString(QStringLiteral("selected_center_id"), QStringLiteral("C1"));
    }

    // Every exported table with a row of C1 and one of C2, but for those left out. A teacher's
    // course link names no centre: it belongs to the centre of its course.
    void seedTables(const QStringList &leftOut = {})
    {
        fake.table("courses").insert(QJsonObject { { "id", "course-c1" }, { "center_id", "C1" } });
        fake.table("courses").insert(QJsonObject { { "id", "course-c2" }, { "center_id", "C2" } });
        for (const QString &table : BackupFile::exportedTables) {
            // The courses are the links' own, seeded above.
            if (leftOut.contains(table) || table == "courses")
                continue;
            // Both links have the same teacher, so only the course can tell which centre a link
            // belongs to.
            if (table == "teacher_courses") {
                fake.table(table).insert(QJsonObject {
                    { "id", "teacher_courses-c1" }, { "teacher_id", "t1" }, { "course_id", "course-c1" } });
                fake.table(table).insert(QJsonObject {
                    { "id", "teacher_courses-c2" }, { "teacher_id", "t1" }, { "course_id", "course-c2" } });
                continue;
            }
            fake.table(table).insert(QJsonObject { { "id", table + "-c1" }, { "center_id", "C1" } });
            fake.table(table).insert(QJsonObject { { "id", table + "-c2" }, { "center_id", "C2" } });
        }
    }

    // Whether a backed-up row is C1's: by its own centre, or for a course link by its course's.
    static bool isC1Row(const QString &table, const QJsonObject &row)
    {
        if (table == "teacher_courses")
            return row.value("course_id") == "course-c1";
        // A missing member reads as undefined and equals no string, so a row that lost its centre
        // does not count as C1's.
        return row.value("center_id") == "C1";
    }

    // Broken or missing JSON gives an empty object here, never an exception.
    static QJsonObject readBackup(const QString &path)
    {
        return QJsonDocument::fromJson(fileBytes(path)).object();
    }

    // `data` is any JSON value, not just an object, so that a case can put null there. The centre
    // and version can be changed to make a file that the restore must refuse.
    static QJsonObject backupObject(const QJsonValue &data, const QString &center = QStringLiteral("C1"),
        const QString &version = QStringLiteral("3.0"))
    {
        return QJsonObject { { "version", version }, { "timestamp", "2024-03-05T14:07:09.123" },
            { "center_id", center }, { "data", data } };
    }

    // A file of centre C1 holding `data`, saved in the temporary folder.
    static QString backupFile(const QJsonObject &data)
    {
        // The path is the same for each call, so a second call in a test overwrites the first
        // file.
        const QString path = TestEnvironment::tempPath() + QStringLiteral("/backup.json");
        writeFile(path, QJsonDocument(backupObject(data)).toJson(QJsonDocument::Compact));
        return path;
    }

    // The message of the MessageException `task` fails with; none when it does not fail so.
    template<typename T> static std::optional<QString> failureMessage(QCoro::Task<T> task)
    {
        // Only MessageException is caught; another exception type passes through and fails the
        // test. When the task succeeds the result is nullopt, which is unequal to any expected
        // message, so a failure that did not happen is noticed too.
        try {
            await(std::move(task));
        } catch (const MessageException &failure) {
            return failure.message();
        }
        return std::nullopt;
    }

    QList<FakeRequest> restRequests() const
    {
        // The empty method matches requests of any method, and the path is a prefix covering all
        // tables.
        return fake.requestsTo(QString(), QStringLiteral("/rest/v1/"));
    }

    BackupService &backup = BackupService::instance();
    // The milliseconds show in the file's timestamp, while the file name goes down to the minute
    // only.
    ScopedTestClock clock { QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)) };
    // Declared before the client built on it, so that it is constructed first and destroyed last.
    FakeBackend fake;
    FakeBackendClient client { fake };
    ConsoleCapture console;
};

// Answers the file dialog for the user.
class AnsweringFilePicker final : public FilePicker
{
public:
    // An answer of nullopt plays the user who cancels the dialog.
    explicit AnsweringFilePicker(std::optional<QString> answer)
        : m_answer(std::move(answer))
    {
    }

    QCoro::Task<std::optional<QString>> pickFileToOpen(QString extension) override
    {
        // Kept so that a test can check which file type the service asked for.
        asked.append(extension);
        co_return m_answer;
    }

    QStringList asked;

private:
    std::optional<QString> m_answer;
};

} // namespace

// With the seeded row C1 has 2501 students, which pages of 1000 split into 1000, 1000 and 501. The
// test checks the file's name, rights, text and rows, and then the requests that fetched them.
TEST_F(BackupServiceTest, ExportWritesTheCentresTablesWholeInOrderForItsOwnerOnly)
{
    seedTables();
    fake.table("students").insert(rowsOf("s", 2500, "C1"));
    // These must not be found in the file, though they lie in the same table.
    fake.table("students").insert(rowsOf("x", 30, "C2"));

    const BackupExportResult result = await(backup.exportData());

    // 14:07:09.123 gives "1407" in the name; the seconds are dropped.
    EXPECT_EQ(result.path, AppPaths::documents() + "/kestrova_backup_20240305_1407.json");
    EXPECT_TRUE(result.unreadTables.isEmpty());
    EXPECT_EQ(QFile::permissions(result.path), ownerOnly);
    // Members and tables in their order, without indentation.
    const QByteArray text = fileBytes(result.path);
    EXPECT_TRUE(text.startsWith(
        R"({"version":"3.0","timestamp":"2024-03-05T14:07:09.123","center_id":"C1","data":{"courses":[)"))
        << text.left(120).constData();
    // Each table's position must lie beyond the one before it. A table that is absent gives -1 and
    // fails as well. The raw text is searched because a parsed QJsonObject sorts its keys and
    // would hide the written order.
    qsizetype previous = 0;
    for (const QString &table : BackupFile::exportedTables) {
        const qsizetype at = text.indexOf("\"" + table.toUtf8() + "\":[");
        EXPECT_GT(at, previous) << table.toStdString();
        previous = at;
    }
    EXPECT_FALSE(text.contains('\n'));

    const QJsonObject data = readBackup(result.path).value("data").toObject();
    // Together with the search above, this rules out any table beyond the exported ones.
    EXPECT_EQ(data.keys().size(), BackupFile::exportedTables.size());
    for (const QString &table : BackupFile::exportedTables) {
        // Without this an empty table would pass the row check below, as its loop would never run.
        EXPECT_FALSE(data.value(table).toArray().isEmpty()) << table.toStdString();
        for (const QJsonValue &row : data.value(table).toArray())
            EXPECT_TRUE(isC1Row(table, row.toObject())) << table.toStdString();
    }
    const QJsonArray students = data.value("students").toArray();
    // 2500 generated rows and the one from seedTables. A wrong size ends the test, since the rows
    // below are picked by index.
    ASSERT_EQ(students.size(), 2501);
    EXPECT_EQ(students.at(0).toObject().value("id").toString(), "s0001");
    EXPECT_EQ(students.at(2499).toObject().value("name").toString(), "اسم 2500");
    // "students-c1" comes after "s2500" because digits sort before letters.
    EXPECT_EQ(students.at(2500).toObject().value("id").toString(), "students-c1");

    // Every read is scoped to the centre (the course links through C1's courses) and ordered; the
    // students came in three pages.
    for (const FakeRequest &request : restRequests()) {
        // An export may only read; a write among these requests would be an error.
        EXPECT_EQ(request.method, "GET");
        if (request.path == "/rest/v1/teacher_courses")
            EXPECT_EQ(request.param("course_id"), "in.(\"course-c1\")");
        else
            EXPECT_EQ(request.param("center_id"), "eq.C1") << request.path.toStdString();
        // Pages are cut by offset, so without a fixed order a row could be repeated on one page
        // and missed on another.
        EXPECT_EQ(request.param("order"), "id.asc");
    }
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/students").size(), 3);
    // A first page that is not full ends the reading, with no further request to find an empty
    // page.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/classrooms").size(), 1);
    EXPECT_TRUE(console.contains("✅ [BackupService] Backup created at: " + result.path));
    EXPECT_TRUE(console.contains("   ✅ Fetched 2501 records from students"));
}

// Two kinds of unreadable table in one export: course_prices does not exist in the fake, and
// attendance breaks off halfway. Each is reported in unreadTables while the others are still
// saved.
TEST_F(BackupServiceTest, ATableThatCannotBeReadWholeIsNamedAndStandsEmpty)
{
    seedTables({ "course_prices" });
    // With the seeded row attendance has 1501 rows, so a second page, at offset 1000, is needed.
    fake.table("attendance").insert(rowsOf("a", 1500, "C1"));
    // The attendance's second page is refused: its first page must not reach the file alone.
    fake.failWhere(
        [](const FakeRequest &request) {
            return request.path == "/rest/v1/attendance" && request.param("offset") == "1000";
        },
        500);

    const BackupExportResult result = await(backup.exportData());

    // The lists are compared in order as well as content.
    EXPECT_EQ(result.unreadTables, (QStringList { "attendance", "course_prices" }));
    const QJsonObject data = readBackup(result.path).value("data").toObject();
    // The table stays in the file as an empty array. Were the member left out, its value would be
    // undefined and unequal to QJsonArray().
    EXPECT_EQ(data.value("attendance"), QJsonArray());
    EXPECT_EQ(data.value("course_prices"), QJsonArray());
    // A table that was read normally is unaffected: payments has its one C1 row.
    EXPECT_EQ(data.value("payments").toArray().size(), 1);
    EXPECT_EQ(
        console.linesStartingWith("⚠️ [BackupService] Failed to fetch table course_prices (Skipping): ")
            .size(),
        1);
}

// When some tables are read the export succeeds with gaps, but when none can be read it must fail,
// or the user would be left with a file that holds nothing.
TEST_F(BackupServiceTest, AnExportThatCouldReadNothingFailsAndLeavesNoFile)
{
    seedTables();
    fake.goAway();

    const std::optional<QString> failure = failureMessage(backup.exportData());

    // Stops here when there is no message, as the next line dereferences it.
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Failed to create backup: ")) << failure->toStdString();
    // A documents folder that does not exist also lists as empty, so the check holds whether or
    // not the export created it.
    EXPECT_TRUE(QDir(AppPaths::documents()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(console.linesStartingWith("❌ [BackupService] Backup failed: ").size(), 1);
}

// The earlier backup is a file written by hand under the name that the export will choose. Its
// text is not JSON, so a timestamp read afterwards can only come from the new export.
TEST_F(BackupServiceTest, ASecondExportInTheSameMinuteReplacesTheFirstAndNarrowsItsRights)
{
    seedTables();
    // No export has run yet to create the folder, and writeFile does not create one.
    QDir().mkpath(AppPaths::documents());
    const QString path = AppPaths::documents() + "/kestrova_backup_20240305_1407.json";
    writeFile(path, "an older backup");
    // Overwriting a file in place keeps its old rights, so a backup readable by others would stay
    // so unless the export narrows them.
    QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // 14:07:58 lies in the same minute as the fixture's 14:07:09, hence the same file name.
    clock->setNow(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 58)));

    EXPECT_EQ(await(backup.exportData()).path, path);

    // The clock was set without milliseconds, and they are still written, as ".000".
    EXPECT_EQ(readBackup(path).value("timestamp").toString(), "2024-03-05T14:07:58.000");
    EXPECT_EQ(QFile::permissions(path), ownerOnly);
}

// shareBackupFile is a plain call that throws directly, not a task, so failureMessage cannot be
// used here.
TEST_F(BackupServiceTest, SharesAnExistingFileAndRefusesAMissingOne)
{
    const QString path = backupFile({});
    backup.shareBackupFile(path);
    EXPECT_EQ(TestEnvironment::shareService().sharedFiles(), QStringList { path });

    const QString missing = TestEnvironment::tempPath() + "/gone.json";
    try {
        backup.shareBackupFile(missing);
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "a missing file was shared";
    } catch (const MessageException &failure) {
        EXPECT_EQ(failure.message(), "Failed to share backup file: File not found");
    }
    // The file exists this time and the share service itself refuses. The caller must again get a
    // MessageException.
    TestEnvironment::shareService().failWith(QStringLiteral("Could not open ") + path);
    EXPECT_THROW(backup.shareBackupFile(path), MessageException);
    // One line for the missing file and one for the refusal; the successful share adds none.
    EXPECT_EQ(console.linesStartingWith("❌ [BackupService] Share failed: ").size(), 2);
}

// Cancelling and having no dialog both return nullopt, so the caller cannot tell them apart by the
// result. Only the second writes an error line.
TEST_F(BackupServiceTest, PicksAJsonFileOrNothingWhenTheUserCancelsOrNoDialogCanOpen)
{
    // The test keeps its own pointer to the picker to read `asked` after the call.
    auto choosing
        = std::make_shared<AnsweringFilePicker>(QStringLiteral("/home/centre/kestrova_backup.json"));
    FilePicker::setInstance(choosing);
    EXPECT_EQ(await(backup.pickBackupFile()), QStringLiteral("/home/centre/kestrova_backup.json"));
    EXPECT_EQ(choosing->asked, QStringList { "json" });

    FilePicker::setInstance(std::make_shared<AnsweringFilePicker>(std::nullopt));
    EXPECT_EQ(await(backup.pickBackupFile()), std::nullopt);
    // Has to be checked before the next step, which does write an error line.
    EXPECT_TRUE(console.linesStartingWith("❌").isEmpty());

    FilePicker::setInstance(nullptr);
    EXPECT_EQ(await(backup.pickBackupFile()), std::nullopt);
    EXPECT_EQ(console.linesStartingWith("❌ Error picking file: ").size(), 1);
}

// A refused file must leave the backend untouched, so all tables are judged before the first one
// is written. The case with valid classrooms and students but a text for payments shows this:
// writing table by table would have sent two tables before reaching the fault.
TEST_F(BackupServiceTest, ARestoreChecksTheWholeFileBeforeAnyRequest)
{
    const QJsonArray goodStudents { QJsonObject { { "id", "s1" }, { "center_id", "C1" } } };
    // The restore puts its own prefix before the problem found in the file.
    const QString invalid = "Failed to restore data: Invalid backup format";
    const QString foreign = "Failed to restore data: Backup belongs to another center";
    const struct
    {
        const char *name;
        QJsonObject file;
        QString failure;
    } cases[] = {
        { "data null", backupObject(QJsonValue::Null), invalid },
        { "a file of C2", backupObject(QJsonObject { { "students", goodStudents } }, "C2"), foreign },
        { "a C2 row in a C1 file",
            backupObject(QJsonObject { { "students",
                QJsonArray { goodStudents.at(0), QJsonObject { { "id", "s2" }, { "center_id", "C2" } } } } }),
            foreign },
        { "a row without id",
            backupObject(QJsonObject { { "groups", QJsonArray { QJsonObject { { "name", "G" } } } } }),
            invalid },
        { "a row that is a number",
            backupObject(QJsonObject { { "students", QJsonArray { goodStudents.at(0), 7 } } }), invalid },
        { "a non-array member after valid tables",
            backupObject(QJsonObject { { "classrooms", QJsonArray { QJsonObject { { "id", "r1" } } } },
                { "students", goodStudents }, { "payments", "none" } }),
            invalid },
        { "version 2.0", backupObject(QJsonObject { { "students", goodStudents } }, "C1", "2.0"), invalid },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestEnvironment::tempPath() + "/candidate.json";
        writeFile(path, QJsonDocument(c.file).toJson(QJsonDocument::Compact));
        // Clears what earlier cases may have sent, so that the check below speaks for this case
        // alone.
        fake.clearRequests();

        EXPECT_EQ(failureMessage(backup.restoreData(path)), c.failure);
        EXPECT_TRUE(restRequests().isEmpty());
    }
    // Counted before the two restores below, which fail as well and would raise the number.
    EXPECT_EQ(console.linesStartingWith("❌ [BackupService] Restore failed: ").size(), int(std::size(cases)));

    const QString missing = TestEnvironment::tempPath() + "/gone.json";
    EXPECT_EQ(failureMessage(backup.restoreData(missing)),
        "Failed to restore data: Backup file not found at " + missing);
    // The path that was missing now holds text cut off in the middle. The file is found but does
    // not parse, which counts as an invalid format.
    writeFile(missing, "{\"version\":");
    EXPECT_EQ(failureMessage(backup.restoreData(missing)), invalid);
    EXPECT_TRUE(restRequests().isEmpty());
}

// 120 rows go out in batches of 50 as 1-50, 51-100 and 101-120. The second is refused and the
// third is still sent, so 50 + 20 = 70 rows arrive. A single refused batch is enough to list the
// table as failed and not as restored.
TEST_F(BackupServiceTest, ARefusedBatchIsCountedAndTheTableNamedAsFailed)
{
    // Creates the table without rows; otherwise the other two batches would have nowhere to go.
    fake.table("students");
    const QString path = backupFile({ { "students", rowsOf("s", 120, "C1") } });
    // The batch starting at the 51st row is refused.
    fake.failWhere(
        [](const FakeRequest &request) {
            // A batch is recognised by the id of its first row, which relies on the rows being
            // sent in file order.
            return request.method == "POST" && request.path == "/rest/v1/students"
                && request.json().toArray().at(0).toObject().value("id") == "s0051";
        },
        500);

    const BackupRestoreResult result = await(backup.restoreData(path));

    EXPECT_EQ(result.failedTables, QStringList { "students" });
    EXPECT_EQ(result.restoredTables, 0);
    EXPECT_EQ(fake.table("students").count(), 70);
    const QStringList lines = console.lines();
    const QStringList expected { "   ↳ Upserting 1-50...", "   ↳ Upserting 51-100...",
        "   ↳ Upserting 101-120...", "⚠️ students: 70 ok, 50 failed", "   - Failed: students" };
    // Each line is searched for after the previous match, so the order counts and other lines may
    // stand between. When a line is missing, max keeps the last match and the remaining lines are
    // still checked from there.
    qsizetype at = -1;
    for (const QString &line : expected) {
        const qsizetype found = lines.indexOf(line, at + 1);
        EXPECT_GT(found, at) << line.toStdString();
        at = std::max(at, found);
    }
    EXPECT_EQ(console.linesStartingWith("   ⚠️ Batch error: ").size(), 1);
    // All batches, the refused one included, must merge on the id. A plain insert would fail for
    // rows that already exist, and a restore could not be repeated.
    for (const FakeRequest &request : fake.requestsTo("POST", "/rest/v1/students")) {
        EXPECT_EQ(request.param("on_conflict"), "id");
        EXPECT_TRUE(request.header("prefer").contains("resolution=merge-duplicates"));
    }
}

// Covers the order of writing, the change of table and column names, and the columns dropped from
// a row before it is sent.
TEST_F(BackupServiceTest, RowsAreCleanedAndWrittenToTheirTablesInTheRestoreOrder)
{
    // The file holds this room with a new name and a null capacity. Nulls are dropped before
    // writing, so the merge changes the name and leaves the 10 as it is.
    fake.table("classrooms")
        .insert(
            QJsonObject { { "id", "r1" }, { "center_id", "C1" }, { "name", "قديمة" }, { "capacity", 10 } });
    // users and expenses exist in the fake, so it is the restore order that keeps them unwritten,
    // not a missing table.
    for (const char *table : { "groups", "students", "users", "expenses" })
        fake.table(table);
    // Saved from a QJsonObject, the tables stand in the file in alphabetical order, groups before
    // rooms. The classrooms written first below therefore come from the restore's own order, not
    // the file's.
    const QString path = backupFile({
        { "users", QJsonArray { QJsonObject { { "id", "u1" }, { "center_id", "C1" } } } },
        { "expenses", QJsonArray { QJsonObject { { "id", "e1" }, { "center_id", "C1" } } } },
        { "groups",
            QJsonArray { QJsonObject { { "id", "g1" }, { "center_id", "C1" }, { "name", "المجموعة أ" } },
                QJsonObject { { "id", "g2" }, { "center_id", "C1" }, { "name", "ب" },
                    { "group_name", "المجموعة ب" } } } },
        { "rooms",
            QJsonArray { QJsonObject { { "id", "r1" }, { "center_id", "C1" }, { "name", "القاعة 1" },
                { "capacity", QJsonValue::Null } } } },
        { "students",
            QJsonArray { QJsonObject { { "id", "s1" }, { "center_id", "C1" }, { "full_name", "x" },
                             { "search_vector", "'x'" }, { "student_name", "x" },
                             { "phone", QJsonValue::Null }, { "grade", "3" } },
                QJsonObject {
                    { "id", "s2" }, { "duration", 5 }, { "subject_name", "y" }, { "teacher_name", "z" } } } },
        { "subjects", QJsonArray() },
    });

    const BackupRestoreResult result = await(backup.restoreData(path));

    EXPECT_TRUE(result.failedTables.isEmpty());
    // Classrooms, groups and students. The empty subjects table counts neither as restored nor as
    // failed.
    EXPECT_EQ(result.restoredTables, 3);
    // Tables are written parents first, and only those of the restore order.
    QStringList written;
    // Each table fits in one batch, so it appears once in the list.
    for (const FakeRequest &request : restRequests())
        written.append(request.path.mid(QStringLiteral("/rest/v1/").size()));
    EXPECT_EQ(written, (QStringList { "classrooms", "groups", "students" }));
    // "rooms" go to classrooms, merged into the row already there.
    EXPECT_EQ(fake.table("classrooms").find("id", "r1"),
        (QJsonObject { { "id", "r1" }, { "center_id", "C1" }, { "name", "القاعة 1" }, { "capacity", 10 } }));
    // The progress line names the table written to, while the line with the counts names the
    // member of the file, "rooms".
    EXPECT_TRUE(console.contains("⏳ [Restore] Processing table: classrooms (1 records)..."));
    EXPECT_TRUE(console.contains("✅ rooms: 1 ok, 0 failed"));
    // g1 has only a name, which is moved to group_name. g2 has both, so neither is touched and its
    // own group_name is not overwritten.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/groups").at(0).json(),
        (QJsonArray { QJsonObject { { "id", "g1" }, { "center_id", "C1" }, { "group_name", "المجموعة أ" } },
            QJsonObject {
                { "id", "g2" }, { "center_id", "C1" }, { "name", "ب" }, { "group_name", "المجموعة ب" } } }));
    const QJsonArray students = fake.requestsTo("POST", "/rest/v1/students").at(0).json().toArray();
    // search_vector, student_name and the null phone are gone; full_name and grade stay.
    EXPECT_EQ(students.at(0).toObject(),
        (QJsonObject { { "id", "s1" }, { "center_id", "C1" }, { "full_name", "x" }, { "grade", "3" } }))
        << "a student's name is its own column, not a joined one";
    // duration, subject_name and teacher_name are dropped. The row named no centre, and none is
    // filled in for it.
    EXPECT_EQ(students.at(1).toObject(), (QJsonObject { { "id", "s2" } }));
    // An empty array and an absent member lead to the same line: subjects is the first, payments
    // the second.
    EXPECT_TRUE(console.contains("ℹ️ No data for: subjects"));
    EXPECT_TRUE(console.contains("ℹ️ No data for: payments"));
    EXPECT_TRUE(console.contains("   - Tables restored: 3"));
    EXPECT_TRUE(console.linesStartingWith("   - Failed: ").isEmpty());
}

// The file produced by an export must pass the restore's own checks and bring back each exported
// table.
TEST_F(BackupServiceTest, AnExportedCentreComesBackWholeAfterItsRowsWereLost)
{
    seedTables();
    fake.table("attendance").insert(rowsOf("a", 1200, "C1"));
    const QString path = await(backup.exportData()).path;
    // Rows of C2 are removed too, so whatever is found afterwards came from the file.
    for (const QString &table : BackupFile::exportedTables)
        fake.table(table).clear();

    const BackupRestoreResult result = await(backup.restoreData(path));

    // seedTables gave each exported table a C1 row, so none is skipped for being empty.
    EXPECT_EQ(result.restoredTables, BackupFile::exportedTables.size());
    EXPECT_EQ(fake.table("attendance").count(), 1201);
    // 1200 rows and the seeded one make 1201: 24 full batches of 50 and a last one with a single
    // row.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/attendance").size(), 25);
    for (const QString &table : BackupFile::exportedTables) {
        // Goes through the stored rows, not the file, to show that no row of C2 came back.
        for (const QJsonObject &row : fake.table(table).rowList())
            EXPECT_TRUE(isC1Row(table, row)) << table.toStdString();
    }
}

// Only courses and subjects exist here, so most exported tables are unreadable. The export still
// succeeds because the courses could be read.
TEST_F(BackupServiceTest, TheCentresCoursesAreBackedUpAndRestoredAndAnOlderFilesSubjectsAreReadAsBefore)
{
    const QJsonObject math { { "id", "math" }, { "center_id", "C1" }, { "name", "رياضيات" }, { "fee", 300 } };
    const QJsonObject art { { "id", "art" }, { "center_id", "C2" }, { "name", "رسم" } };
    fake.table("courses").insert(math);
    fake.table("courses").insert(art);
    // Needed by the restore of the older file further down, which writes to this table.
    fake.table("subjects");
    const BackupExportResult exported = await(backup.exportData());
    EXPECT_FALSE(exported.unreadTables.contains("courses"));
    EXPECT_EQ(
        readBackup(exported.path).value("data").toObject().value("courses").toArray(), QJsonArray { math })
        << "the centre's own courses, and only those";

    fake.table("courses").clear();
    // Only the other centre's course is put back, so a math course found below must come from the
    // file.
    fake.table("courses").insert(art);
    const BackupRestoreResult restored = await(backup.restoreData(exported.path));
    // The tables that could not be read stand empty in the file, and empty tables are not
    // failures.
    EXPECT_TRUE(restored.failedTables.isEmpty());
    // The whole row is compared, so the fee of 300 and the name must survive the round trip.
    EXPECT_EQ(fake.table("courses").find("id", "math"), math);
    EXPECT_EQ(fake.table("courses").find("id", "art"), art) << "another centre's course is left alone";
    EXPECT_EQ(fake.table("courses").count(), 2);

    // A file written before the courses were backed up holds "subjects": they go back as they did.
    const QJsonObject chemistry { { "id", "chem" }, { "center_id", "C1" }, { "name", "كيمياء" } };
    const BackupRestoreResult older
        = await(backup.restoreData(backupFile({ { "subjects", QJsonArray { chemistry } } })));
    EXPECT_TRUE(older.failedTables.isEmpty());
    EXPECT_EQ(older.restoredTables, 1);
    EXPECT_EQ(fake.table("subjects").find("id", "chem"), chemistry);
}

// A student's own centre decides first, and the enrolments are used only for a student without
// one. So a student stamped C2 stays out though enrolled in C1, and one stamped C1 is kept without
// any enrolment. A course link follows the centre of its course.
TEST_F(BackupServiceTest, StudentsAndCourseLinksWithoutACentreOfTheirOwnAreBackedUpThroughTheirOwners)
{
    for (const char *table : { "students", "student_enrollments", "courses", "teacher_courses" })
        fake.table(table);
    const struct
    {
        const char *id;
        // Null is a column holding null; Undefined is a row without the column. Both count as
        // having no centre.
        QJsonValue center; // the student row's own centre
        // A null pointer means that the student has no enrolment at all.
        const char *enrolledIn;
        bool isC1s;
    } students[] = {
        { "stamped", "C1", "C1", true },
        { "unstamped-enrolled-here", QJsonValue::Null, "C1", true },
        { "unstamped-without-column", QJsonValue::Undefined, "C1", true },
        { "unstamped-enrolled-elsewhere", QJsonValue::Null, "C2", false },
        { "stamped-elsewhere-enrolled-here", "C2", "C1", false },
        { "stamped-here-not-enrolled", "C1", nullptr, true },
    };
    for (const auto &s : students) {
        QJsonObject row { { "id", s.id }, { "full_name", s.id } };
        if (!s.center.isUndefined())
            row.insert("center_id", s.center);
        fake.table("students").insert(row);
        if (s.enrolledIn)
            fake.table("student_enrollments")
                .insert(QJsonObject { { "student_id", s.id }, { "center_id", s.enrolledIn } });
    }
    // More enrolled students than one request's list of ids holds.
    for (int i = 0; i < 150; ++i) {
        // Ids run from "many-000" to "many-149". These rows carry no centre, so they can be found
        // through their enrolments only, and a list cut at one request would lose some.
        const QString id = QStringLiteral("many-%1").arg(i, 3, 10, QLatin1Char('0'));
        fake.table("students").insert(QJsonObject { { "id", id } });
        fake.table("student_enrollments").insert(QJsonObject { { "student_id", id }, { "center_id", "C1" } });
    }
    fake.table("courses").insert(QJsonObject { { "id", "math" }, { "center_id", "C1" } });
    fake.table("courses").insert(QJsonObject { { "id", "art" }, { "center_id", "C2" } });
    fake.table("teacher_courses")
        .insert(QJsonObject { { "id", "tc-math" }, { "teacher_id", "t1" }, { "course_id", "math" } });
    fake.table("teacher_courses")
        .insert(QJsonObject { { "id", "tc-art" }, { "teacher_id", "t1" }, { "course_id", "art" } });

    // The path is kept because the same file is restored at the end.
    const QString path = await(backup.exportData()).path;

    const QJsonObject data = readBackup(path).value("data").toObject();
    QStringList backedUp;
    for (const QJsonValue &row : data.value("students").toArray())
        backedUp.append(row.toObject().value("id").toString());
    // Checks each case under its own id, which is also the message shown on failure.
    for (const auto &s : students)
        EXPECT_EQ(backedUp.contains(s.id), s.isC1s) << s.id;
    // Four of the six cases are C1's. "stamped" qualifies both by its own centre and by its
    // enrolment, and must not be written twice.
    EXPECT_EQ(backedUp.size(), 4 + 150) << "each student once";
    EXPECT_EQ(data.value("teacher_courses").toArray(),
        (QJsonArray {
            QJsonObject { { "id", "tc-math" }, { "teacher_id", "t1" }, { "course_id", "math" } } }));

    // Lost, they come back from the file, and the file passes the restore's centre check.
    fake.table("students").clear();
    // The courses and enrolments are left in place; only the two tables under test are lost.
    fake.table("teacher_courses").clear();
    const BackupRestoreResult result = await(backup.restoreData(path));
    EXPECT_TRUE(result.failedTables.isEmpty());
    // The two students of C2 are not in the file, so they stay away after the clearing.
    EXPECT_EQ(fake.table("students").count(), 4 + 150);
    EXPECT_TRUE(fake.table("students").find("id", "unstamped-enrolled-here").has_value());
    EXPECT_EQ(fake.table("teacher_courses").rowList(),
        (QList<QJsonObject> {
            QJsonObject { { "id", "tc-math" }, { "teacher_id", "t1" }, { "course_id", "math" } } }));
}
