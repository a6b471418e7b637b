#include "features/attendance/data/attendance_repository.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/sync/sync_operation.h"
#include "core/utils/wire_formats.h"
#include "features/attendance/attendance_fixture.h"
#include "features/attendance/data/attendance_sync.h"
#include "features/attendance/data/marks_kept_locally_exception.h"
#include "platform/key_value_store.h"
#include "platform/secure_store.h"
#include "support/scripted_host_lookup.h"

namespace {

// The start of the failure text; the cause follows the colon, which is why the tests look for it
// within the message.
const QString notSaved = QStringLiteral("لم يُحفظ التغيير على هذا الجهاز: ");

// A preferences store in memory that records every change that would reach the preferences file
// (a batch ends in a write of the file, so its start counts too).
class RecordingKeyValueStore final : public KeyValueStore
{
public:
    bool contains(const QString &key) const override { return m_values.contains(key); }
    void remove(const QString &key) override
    {
        changes << "remove " + key;
        m_values.remove(key);
    }
    void clear() override
    {
        changes << "clear";
        m_values.clear();
    }
    QStringList keys() const override { return m_values.keys(); }

    // Filled by remove, clear, write and the start of a batch, while reads leave no trace. A test
    // empties it after its own setup writes.
    QStringList changes;

protected:
    std::optional<QVariant> read(const QString &key) const override
    {
        return m_values.contains(key) ? std::optional(m_values.value(key)) : std::nullopt;
    }
    void write(const QString &key, const QVariant &value) override
    {
        // Logged whether or not the value differs from the stored one, so rewriting an equal value
        // counts as a change too.
        changes << "write " + key;
        m_values.insert(key, value);
    }
    void beginBatch() override { changes << "batch"; }

private:
    QVariantMap m_values;
};

// Builds the JSON text of a day list as the preferences held it, from the same map the local
// source uses for its entries.
QString listText(const QList<AttendanceRecord> &records)
{
    QJsonArray entries;
    for (const AttendanceRecord &record : records)
        entries.append(AttendanceLocalSource::toMap(record));
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

class AttendanceRepositoryTest : public AttendanceDataTest
{
protected:
    using AttendanceDataTest::AttendanceDataTest;

    // Keys of all centres in the order the table returns them, so a test expecting several sorts
    // them first.
    QStringList dayListKeys() const
    {
        QStringList keys;
        for (const AttendanceDayList &list : database->attendanceDayLists().select())
            keys << list.key;
        return keys;
    }

    // Ids as the stored day list orders them, deliberately unsorted: several tests check that
    // merging keeps the order.
    QStringList dayIds(const QDateTime &day) const
    {
        QStringList ids;
        for (const AttendanceRecord &record : local.getAttendanceByDate(day))
            ids << record.id;
        return ids;
    }

    // Ids from the attendance rows, not from the day list; comparing both shows whether a save
    // reached the two places.
    QStringList localIds() const
    {
        QStringList ids;
        for (const AttendanceData &row : localRows())
            ids << row.id;
        ids.sort();
        return ids;
    }

    // The failure reaches the caller with its text (a backend's refusal: within the client's form).
    void expectFailure(QCoro::Task<> task, const QString &text)
    {
        // The task is taken by value and moved into the wait. A missing exception is recorded
        // without ending the test, so the checks after the call still run.
        try {
            await(std::move(task));
            ADD_FAILURE() << "expected the failure " << text.toStdString();
        } catch (const std::exception &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(text)) << error.what();
        }
    }
};

} // namespace

TEST_F(AttendanceRepositoryTest, OfflineBatchesOfOneDayAllStayInItsList)
{
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15, 9)) }));
    // The second batch brings r2 and repeats r1 with another status: the list must keep what the
    // first batch stored, and r1 must change in place instead of appearing twice.
    await(repository.addBulkAttendance(
        { mark("r2", "s2", at(15, 11)), mark("r1", "s1", at(15, 9), AttendanceStatus::late) }));

    EXPECT_EQ(dayIds(at(15)), (QStringList { "r1", "r2" }));
    EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::late) << "merged by id";
    // A list is keyed by calendar date and centre, so marks of 9:00 and 11:00 share one and a read
    // for 18:00 finds it.
    EXPECT_EQ(dayListKeys(), QStringList { "cache_attendance_2026-01-15_c1" });
    EXPECT_EQ(await(repository.getAttendanceByDate(at(15, 18))).size(), 2);
}

TEST_F(AttendanceRepositoryTest, ABatchOverTwoDatesLandsInEachDaysList)
{
    // One student on two dates: the batch has to be split by each record's own date, not filed
    // under the first one's.
    await(repository.addBulkAttendance({ mark("r1", "s1", at(14)), mark("r2", "s1", at(15)) }));

    EXPECT_EQ(dayIds(at(14)), QStringList { "r1" });
    EXPECT_EQ(dayIds(at(15)), QStringList { "r2" });
}

TEST_F(AttendanceRepositoryTest, AnOfflineSaveQueuesOneCreatePerRecordWithItsDayListMap)
{
    AttendanceRecord unnamed = mark("", "s2", at(15), AttendanceStatus::absent);
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)), unnamed }));

    const QList<SyncOperation> operations = queued();
    ASSERT_EQ(operations.size(), 2);
    // The ids are read back from the day list because the second one is created during the save.
    // The size is asserted before the loop indexes into it.
    const QStringList ids = dayIds(at(15));
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids[1].isEmpty()) << "a record without an id gets one";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(operations[i].type, SyncOperationType::Create);
        EXPECT_EQ(operations[i].tableName, "attendance");
        EXPECT_EQ(operations[i].recordId, ids[i]);
        EXPECT_EQ(operations[i].data.value("id"), ids[i]);
        // The queued map equals the day list entry, so a later sync sends the mark as this machine
        // shows it.
        EXPECT_EQ(operations[i].data.value("record").toObject(),
            AttendanceLocalSource::toMap(local.getAttendanceByDate(at(15))[i]));
    }
    EXPECT_EQ(localIds().size(), 2);
    for (const AttendanceData &row : localRows()) {
        EXPECT_FALSE(row.isSynced);
        EXPECT_EQ(row.centerId, centerId);
    }
}

// An offline save is on disk once it has returned: its day list, its rows and their queued changes
// in the database file (as another connection reads it). The preferences file is left as it was.
TEST_F(AttendanceRepositoryTest, AnOfflineSaveIsOnDiskWhenItReturns)
{
    const QString path = TestEnvironment::tempPath() + "/prefs.ini";
    auto file = std::make_shared<SettingsKeyValueStore>(path);
    // The fixture's text preferences are carried over before the store is swapped, so that the
    // repository still finds what it reads from there.
    for (const QString &key : TestEnvironment::keyValueStore().keys()) {
        if (const auto text = TestEnvironment::keyValueStore().getString(key))
            file->setString(key, *text);
    }
    KeyValueStore::setInstance(file);
    // Opens the file anew at each call and compares raw bytes, so even a rewrite that changes no
    // setting but alters the text would show.
    const auto fileText = [&] {
        QFile written(path);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(unreadable)");
    };
    const QByteArray before = fileText();

    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)), mark("r2", "s2", at(15)) }));

    EXPECT_EQ(fileText(), before);
    // In SQLite another connection sees committed data only, so finding the marks here proves that
    // the save's transaction had ended before the call returned.
    AppDatabase other(TestEnvironment::tempPath() + "/attendance.sqlite");
    const std::optional<AttendanceDayList> list = other.attendanceDayLists().selectOneOrNone(
        AttendanceDayLists::key.equals("cache_attendance_2026-01-15_c1"));
    ASSERT_TRUE(list.has_value());
    // With its quotes r2 is matched as a whole JSON string, not as part of a longer id.
    EXPECT_TRUE(list->entries.contains("\"r2\"")) << list->entries.toStdString();
    EXPECT_EQ(other.attendance().count(Attendance::isSynced.equals(false)), 2);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM sync_queue").first().at(0).toInteger(), 2);
    EXPECT_EQ(local.getAttendanceByDate(at(15)).size(), 2);
    EXPECT_EQ(queued().size(), 2);
}

// Every write of marks, and the day read that stores the backend's list, leaves the preferences alone.
TEST_F(AttendanceRepositoryTest, NoWriteOfMarksGoesThroughThePreferences)
{
    auto preferences = std::make_shared<RecordingKeyValueStore>();
    for (const QString &key : TestEnvironment::keyValueStore().keys()) {
        if (const auto text = TestEnvironment::keyValueStore().getString(key))
            preferences->setString(key, *text);
    }
    // Copying the settings was itself recorded as writes; these must not count against the
    // repository.
    preferences->changes.clear();
    KeyValueStore::setInstance(preferences);
    // The rounds run over the same marks without a reset. Every round deletes r2 and the next one
    // creates it again, so each goes through save, correction, deletion and day read.
    const struct
    {
        const char *name;
        bool online;
        bool backendGone;
    } cases[] = {
        { "offline", false, false },
        { "online", true, false },
        { "online, the backend gone", true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::setOnline(c.online);
        // The connection still counts as online here, so the repository tries the backend first
        // and falls back to the local path when the requests fail.
        if (c.backendGone)
            fake.goAway();

        await(repository.addBulkAttendance({ mark("r1", "s1", at(15, 16)), mark("r2", "s2", at(15, 16)) }));
        await(repository.updateAttendance(mark("r1", "s1", at(15, 16), AttendanceStatus::late)));
        await(repository.deleteAttendance("r2"));
        const QList<AttendanceRecord> day = await(repository.getAttendanceByDate(at(15)));

        // Checked after the day read as well, because reading online also stores a list.
        EXPECT_EQ(preferences->changes, QStringList {});
        ASSERT_EQ(day.size(), 1);
        EXPECT_EQ(day.first().status, AttendanceStatus::late);
        EXPECT_EQ(dayIds(at(15)), QStringList { "r1" });
        EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::late);
    }
}

TEST_F(AttendanceRepositoryTest, WithoutALocalDatabaseTheDayListsStayInThePreferences)
{
    // The local source finds the database through the locator, so removing it there switches to
    // the preferences. The test's own pointer keeps the database open for the last check, which
    // shows that its list table stayed empty.
    ServiceLocator::instance().unregister<AppDatabase>();

    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)), mark("r2", "s2", at(15)) }));

    EXPECT_EQ(dayIds(at(15)), (QStringList { "r1", "r2" }));
    EXPECT_TRUE(TestEnvironment::keyValueStore().contains("cache_attendance_2026-01-15_c1"));
    EXPECT_EQ(database->attendanceDayLists().count(), 0);
}

TEST_F(AttendanceRepositoryTest, AnOnlineSaveReachesTheBackendOnceAndMarksRowsSynced)
{
    TestEnvironment::setOnline(true);
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)), mark("r2", "s2", at(15)) }));
    // r1 goes out a second time with a new status; two backend rows and an empty queue show that
    // it was updated and that nothing is left to send again.
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15), AttendanceStatus::absent) }));

    EXPECT_EQ(backendIds(), (QStringList { "r1", "r2" }));
    EXPECT_TRUE(queued().isEmpty());
    for (const AttendanceData &row : localRows())
        EXPECT_TRUE(row.isSynced);
}

TEST_F(AttendanceRepositoryTest, ARefusedSaveKeepsTheMarksHereQueuedAndSaysSo)
{
    TestEnvironment::setOnline(true);
    // r1 is stored and synced first, so the refusal below has to turn a synced row back into an
    // unsent one.
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)) }));
    fake.failRoute("POST", "/rest/v1/attendance", 403,
        QJsonObject { { "code", "42501" }, { "message", "permission denied for table attendance" } });

    // A refusal is reported although the marks are kept: the caller learns from the exception's
    // type that they are held here, and from its text why the backend said no.
    try {
        await(repository.addBulkAttendance(
            { mark("r1", "s1", at(15), AttendanceStatus::absent), mark("r2", "s2", at(15)) }));
        ADD_FAILURE() << "a refused save must reach the caller";
    } catch (const MarksKeptLocallyException &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("permission denied for table attendance"));
    }

    EXPECT_EQ(dayIds(at(15)), (QStringList { "r1", "r2" }));
    EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::absent);
    EXPECT_EQ(localIds(), (QStringList { "r1", "r2" }));
    // r1 was synced as present; the backend still has that, so the row here must hold absent and
    // count as unsent.
    for (const AttendanceData &row : localRows()) {
        EXPECT_FALSE(row.isSynced) << row.id.toStdString();
        EXPECT_EQ(row.status, row.id == "r1" ? "absent" : "present");
    }
    QStringList queuedIds;
    for (const SyncOperation &operation : queued())
        queuedIds << operation.recordId;
    EXPECT_EQ(queuedIds, (QStringList { "r1", "r2" }));
}

TEST_F(AttendanceRepositoryTest, ASaveThatCannotReachTheBackendIsQueued)
{
    TestEnvironment::setOnline(true);
    // A 503 counts as an outage, not as a refusal: the save returns normally, and just the console
    // line tells that the mark was queued. With a 403 the same call throws.
    fake.failRoute("POST", "/rest/v1/attendance", 503);

    await(repository.addBulkAttendance({ mark("r1", "s1", at(15)) }));

    EXPECT_EQ(dayIds(at(15)), QStringList { "r1" });
    EXPECT_FALSE(localRows().first().isSynced);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_TRUE(console.contains("⚠️ [AttendanceRepo] Online bulk attendance failed, queued offline: "));
}

// The database refuses from the save on: every write, as on a read-only disk, or only the queued
// changes after the day list and the rows were written, as on a disk that fills up during the
// save. Offline the save's transaction is rolled back; online its local copy is undone.
TEST_F(AttendanceRepositoryTest, ASaveNeitherTheBackendNorThisDiskHoldsFailsAndLeavesTheMarksAsTheyWere)
{
    // With query_only every write on the connection fails at once. The trigger lets the day list
    // and the rows through and stops the queue insert, so there is already something to undo.
    const struct
    {
        const char *name;
        const char *refusal;
    } refusals[] = {
        { "every write refused", "PRAGMA query_only = ON" },
        { "the queue refused",
            "CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk full'); "
            "END" },
    };
    const struct
    {
        const char *name;
        bool online;
        // Without a value the fake is taken away, and 403 adds a refusal to the route. 201 adds no
        // rule: the fake simply answers as usual.
        std::optional<int> backendAnswer; // none: the backend is gone
        // The case the backend accepts stands last in the list: its rows stay on the fake, and the
        // earlier cases expect none there.
        bool isSaved;
    } cases[] = {
        { "offline", false, std::nullopt, false },
        { "online, the backend gone", true, std::nullopt, false },
        { "online, the backend refuses", true, 403, false },
        { "online, the backend takes it", true, 201, true },
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        // The session as an earlier save left it here: s1 absent, synced.
        database->execute(QStringLiteral("PRAGMA query_only = OFF"));
        database->attendance().deleteAll();
        database->attendance().insert(
            AttendanceData { "p1", centerId, "s1", "slot1", at(15), "absent", {}, {}, {}, true, at(15, 9) });
        // The day list gets the same mark as the row, so both local copies start from the same
        // state and can be compared after a failure.
        local.saveAttendance(at(15), { mark("p1", "s1", at(15), AttendanceStatus::absent) });
        fake.table("attendance").clear();
        // Set after the starting state is written, since the refusal would stop those writes as
        // well.
        database->execute(QString::fromUtf8(refusal.refusal));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            TestEnvironment::setOnline(c.online);
            // Removes the 403 rule of an earlier case, which would otherwise refuse the save that
            // is meant to be accepted.
            fake.clearRouteRules();
            if (c.backendAnswer)
                fake.comeBack();
            else
                fake.goAway();
            if (c.backendAnswer == 403)
                fake.failRoute("POST", "/rest/v1/attendance", 403,
                    QJsonObject {
                        { "code", "42501" }, { "message", "permission denied for table attendance" } });

            // A QCoro task starts at the call and holds its failure until it is awaited, so one
            // call serves the cases that succeed and those that must fail.
            QCoro::Task<> saving = repository.addBulkAttendance(
                { mark("", "s1", at(15, 16), AttendanceStatus::present), mark("", "s2", at(15, 16)) });
            if (c.isSaved) {
                await(std::move(saving));
                // What the backend has accepted counts as saved even though this disk refused its
                // copy; telling the user that it was lost would be wrong.
                EXPECT_EQ(fake.table("attendance").count(), 2) << "the backend holds the marks";
                continue;
            }
            expectFailure(std::move(saving), notSaved);
            EXPECT_EQ(fake.table("attendance").count(), 0);
            // The new s1 mark has no id and falls on p1's student, slot and day. A half-undone
            // save could therefore show up as p1 with status present, which is why the status is
            // checked along with the id.
            EXPECT_EQ(dayIds(at(15)), QStringList { "p1" });
            EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::absent);
            ASSERT_EQ(localRows().size(), 1);
            EXPECT_EQ(localRows().first().status, "absent");
            EXPECT_TRUE(localRows().first().isSynced);
            EXPECT_TRUE(queued().isEmpty()) << "nothing is sent later that was told lost";
            // The sync engine's own count must agree with the queue; a leftover would announce a
            // change that no longer exists.
            EXPECT_EQ(sync->pendingChangesCount(), 0);
        }
    }
}

TEST_F(AttendanceRepositoryTest, RefusedCorrectionsAndDeletionsChangeNothingLocally)
{
    TestEnvironment::setOnline(true);
    await(repository.addBulkAttendance({ mark("r1", "s1", at(15), AttendanceStatus::absent) }));
    // Corrections go out as PATCH and deletions as DELETE; POST stays open, so the mark above
    // could be stored first.
    fake.failRoute(
        "PATCH", "/rest/v1/attendance", 403, QJsonObject { { "code", "42501" }, { "message", "refused" } });
    fake.failRoute(
        "DELETE", "/rest/v1/attendance", 403, QJsonObject { { "code", "42501" }, { "message", "refused" } });

    // Unlike a refused save, a refused correction is neither kept here nor queued: list, row and
    // backend all stay at absent, and the caller gets the backend's text.
    expectFailure(repository.updateAttendance(mark("r1", "s1", at(15), AttendanceStatus::late)), "refused");
    expectFailure(repository.deleteAttendance("r1"), "refused");

    EXPECT_EQ(dayIds(at(15)), QStringList { "r1" });
    EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::absent);
    ASSERT_EQ(localRows().size(), 1);
    EXPECT_EQ(localRows().first().status, "absent");
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(fake.table("attendance").find("id", "r1")->value("status"), "absent");
}

TEST_F(AttendanceRepositoryTest, OfflineCorrectionsShowAtOnceAndAreQueued)
{
    await(repository.addBulkAttendance(
        { mark("r1", "s1", at(15), AttendanceStatus::absent), mark("r2", "s2", at(15)) }));

    await(repository.updateAttendance(mark("r1", "s1", at(15), AttendanceStatus::excused)));
    await(repository.deleteAttendance("r2"));

    EXPECT_EQ(dayIds(at(15)), QStringList { "r1" });
    EXPECT_EQ(local.getAttendanceByDate(at(15)).first().status, AttendanceStatus::excused);
    EXPECT_EQ(localIds(), QStringList { "r1" });
    const QList<SyncOperation> operations = queued();
    // Two creates, then the update, then the deletion, in the order they were made. Deleting r2
    // does not take back its queued create; the sync has to replay both.
    ASSERT_EQ(operations.size(), 4);
    EXPECT_EQ(operations[2].type, SyncOperationType::Update);
    EXPECT_EQ(operations[2].data.value("record").toObject().value("status"), "excused");
    EXPECT_EQ(operations[3].type, SyncOperationType::Delete);
    // A deletion carries the id alone, without the record map that creates and updates have.
    EXPECT_EQ(operations[3].data, (QJsonObject { { "id", "r2" } }));
}

TEST_F(AttendanceRepositoryTest, AnOnlineDayReadAddsThatDaysUnsyncedRows)
{
    fake.table("students").insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" } });
    fake.table("attendance")
        .insert(QJsonObject { { "id", "b1" }, { "student_id", "s1" }, { "date", "2026-01-15" },
            { "status", "present" }, { "center_id", centerId } });
    // Saved here while offline; the day's list was lost since (another centre's session, a wipe).
    await(repository.addBulkAttendance(
        { mark("u1", "s2", at(15, 8), AttendanceStatus::late), mark("u2", "s3", at(14)) }));
    // With the list gone, u1 can only come from the attendance rows, which is the path under test.
    database->attendanceDayLists().deleteWhere(
        AttendanceDayLists::key.equals("cache_attendance_2026-01-15_c1"));

    TestEnvironment::setOnline(true);
    // Uploads are refused with 503, so u1 is still unsent when the day is read.
    fake.failRoute("POST", "/rest/v1/attendance", 503);
    const QList<AttendanceRecord> day = await(repository.getAttendanceByDate(at(15, 20)));

    // b1 comes from the backend and u1 is appended from the unsent rows; u2 is unsent too but
    // belongs to the 14th.
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day[0].id, "b1");
    EXPECT_EQ(day[0].studentName, "منى");
    EXPECT_EQ(day[1].id, "u1");
    EXPECT_EQ(day[1].status, AttendanceStatus::late);
    EXPECT_EQ(day[1].sessionId, QString("slot1"));
    EXPECT_EQ(dayIds(at(15)), (QStringList { "b1", "u1" })) << "stored as the day's list";

    // The read above stored the merged list. With the backend gone the same two marks come from
    // there, the unsent one included.
    fake.goAway();
    EXPECT_EQ(await(repository.getAttendanceByDate(at(15))).size(), 2)
        << "a failed read gives the day's list";
}

TEST_F(AttendanceRepositoryTest, OfflineTheDayShowsThePulledMarksAndASaveChangesThemInPlace)
{
    // What a pull leaves: synced rows and no day list.
    fake.table("students").insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" } });
    // Offline the name is taken from the local students table. It holds s1 alone, so the marks of
    // s2 and s3 are expected with an empty name.
    database->students().insertOrUpdate(StudentData {
        "s1", centerId, "منى", "01000000001", {}, {}, {}, "", "", "active", at(1), {}, true, at(1) });
    // The rows are dated at midnight while the read below asks for 16:00, so the match has to be
    // by calendar day.
    for (const char *student : { "s1", "s2", "s3" })
        database->attendance().insert(AttendanceData { QString("p-") + student, centerId, student, "slot1",
            at(15, 0), "present", {}, {}, {}, true, at(15, 9) });
    // Another session that day, and another centre's mark, are not this session's.
    database->attendance().insert(AttendanceData {
        "other-slot", centerId, "s1", "slot2", at(15, 0), "late", {}, {}, {}, true, at(15, 9) });
    database->attendance().insert(AttendanceData {
        "other-centre", "c2", "s1", "slot1", at(15, 0), "late", {}, {}, {}, true, at(15, 9) });

    QList<AttendanceRecord> day = await(repository.getAttendanceByDate(at(15, 16)));
    QStringList shown;
    for (const AttendanceRecord &record : day)
        shown << record.id + ":" + record.sessionId.value_or("") + ":" + record.studentName;
    shown.sort();
    // The read covers the whole day of this centre: the mark in slot2 is shown with its own slot,
    // while the one of centre c2 is left out.
    EXPECT_EQ(
        shown, (QStringList { "other-slot:slot2:منى", "p-s1:slot1:منى", "p-s2:slot1:", "p-s3:slot1:" }));

    // Marked again: a record without an id takes the mark's, one with a new id replaces the row.
    AttendanceRecord again = mark("", "s1", at(15, 16), AttendanceStatus::absent);
    // s1 arrives without an id and takes over p-s1. s2 arrives as n2, so p-s2 has to go, or the
    // student would have two marks in one slot.
    await(repository.addBulkAttendance({ again, mark("n2", "s2", at(15, 16), AttendanceStatus::late) }));

    QStringList rows;
    // Rows are written as id and status, with a star for those not yet sent; s3 was not in the
    // batch and must keep its synced row.
    for (const AttendanceData &row : database->attendance().select(
             Attendance::centerId.equals(centerId) && Attendance::sessionId.equals("slot1")))
        rows << row.id + ":" + row.status + (row.isSynced ? "" : "*");
    rows.sort();
    EXPECT_EQ(rows, (QStringList { "n2:late*", "p-s1:absent*", "p-s3:present" }));
    QStringList queuedIds;
    for (const SyncOperation &operation : queued())
        queuedIds << operation.recordId;
    queuedIds.sort();
    // The queue names the ids the rows ended up with, so the sync can find each row it has to
    // send.
    EXPECT_EQ(queuedIds, (QStringList { "n2", "p-s1" }));

    // The save has now created a day list with two marks. s3 is not part of that batch, yet must
    // still appear next to them.
    day = await(repository.getAttendanceByDate(at(15, 16)));
    QStringList marks;
    for (const AttendanceRecord &record : day) {
        if (record.sessionId == QString("slot1"))
            marks << record.studentId + ":" + enumName(record.status);
    }
    marks.sort();
    EXPECT_EQ(marks, (QStringList { "s1:absent", "s2:late", "s3:present" })) << "one mark per student";
}

TEST_F(AttendanceRepositoryTest, OnlineTheLaterOfTheBackendsMarkAndAnUnsentOneIsShown)
{
    fake.table("attendance")
        .insert(QJsonObject { { "id", "b1" }, { "student_id", "s1" }, { "session_id", "slot1" },
            { "date", "2026-01-15" }, { "status", "present" }, { "center_id", centerId },
            { "updated_at", WireFormats::isoDateTime(at(15, 8)) } });
    fake.table("attendance")
        .insert(QJsonObject { { "id", "b2" }, { "student_id", "s2" }, { "session_id", "slot1" },
            { "date", "2026-01-15" }, { "status", "present" }, { "center_id", centerId },
            { "updated_at", WireFormats::isoDateTime(at(15, 11)) } });
    // Marked here offline at 10:00 under ids of this machine, not sent yet.
    await(repository.addBulkAttendance({ mark("u1", "s1", at(15), AttendanceStatus::absent),
        mark("u2", "s2", at(15), AttendanceStatus::absent) }));

    // The ids differ, so the marks pair up by student, slot and day, and the later time wins. For
    // s1 the local 10:00 beats the backend's 8:00; for s2 the backend's 11:00 beats the local
    // 10:00.
    TestEnvironment::setOnline(true);
    QStringList shown;
    for (const AttendanceRecord &record : await(repository.getAttendanceByDate(at(15))))
        shown << record.id + ":" + enumName(record.status);
    shown.sort();
    EXPECT_EQ(shown, (QStringList { "b2:present", "u1:absent" }));
}

// A backend with the unique key on student, slot and day that keeps `schedule_id` as written.
class AttendanceOnAPlainBackendTest : public AttendanceRepositoryTest
{
protected:
    // The fixture's default fake treats the slot column differently; the base class hands this
    // choice on to it.
    AttendanceOnAPlainBackendTest()
        : AttendanceRepositoryTest(FakeAttendance::SlotColumn::asWritten)
    {
    }
};

TEST_F(AttendanceOnAPlainBackendTest, ASessionSavedAgainOnlineChangesItsRows)
{
    TestEnvironment::setOnline(true);
    await(repository.addBulkAttendance(
        { mark("r1", "s1", at(15)), mark("r2", "s2", at(15), AttendanceStatus::absent) }));

    // The second round sends no ids at all, so the repository itself has to find out that r1 and
    // r2 are meant.
    const struct
    {
        const char *name;
        QString firstId;
        AttendanceStatus status;
    } saves[] = {
        { "with the ids read back", "r1", AttendanceStatus::late },
        { "with no ids, as a desk that has not read them", "", AttendanceStatus::excused },
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.name);
        // An empty first id empties the second one too. r2 was saved as absent and is sent as
        // present, so both rows have to change.
        await(repository.addBulkAttendance({ mark(save.firstId, "s1", at(15, 16), save.status),
            mark(save.firstId.isEmpty() ? "" : "r2", "s2", at(15, 16)) }));

        QStringList rows;
        for (const QJsonObject &row : fake.table("attendance").rowList())
            rows << row.value("id").toString() + ":" + row.value("student_id").toString() + ":"
                    + row.value("schedule_id").toString() + ":" + row.value("status").toString();
        rows.sort();
        EXPECT_EQ(rows, (QStringList { "r1:s1:slot1:" + enumName(save.status), "r2:s2:slot1:present" }));
        // The local rows keep the backend's ids as well; a newly made id here would later stand
        // for a second mark of the same student.
        EXPECT_EQ(localIds(), (QStringList { "r1", "r2" }));
        EXPECT_TRUE(queued().isEmpty());
    }
}

// Marks of a group's day carry no session: their rows' `schedule_id` is empty, which the key on
// student, slot and day never matches.
class MarksWithoutASessionTest : public AttendanceRepositoryTest
{
protected:
    static AttendanceRecord dayMark(const QString &id, const QString &studentId, const QDateTime &date,
        AttendanceStatus status = AttendanceStatus::present)
    {
        AttendanceRecord record = mark(id, studentId, date, status);
        // The shared helper puts marks into slot1, so the session has to be taken off again.
        record.sessionId.reset();
        return record;
    }

    // Another desk's row of the student's day, already on the backend.
    void backendDayMark(const QString &id, const QString &studentId, const QString &status)
    {
        // Both slot columns are null, as in a day mark from another desk, and the update time lies
        // earlier than the marks the tests save.
        fake.table("attendance")
            .insert(QJsonObject { { "id", id }, { "student_id", studentId }, { "center_id", centerId },
                { "date", "2026-01-15" }, { "status", status }, { "session_id", QJsonValue::Null },
                { "schedule_id", QJsonValue::Null }, { "updated_at", "2026-01-15T07:00:00Z" } });
    }

    // The backend's rows as "id:student:status", sorted.
    QStringList backendRows()
    {
        QStringList rows;
        for (const QJsonObject &row : fake.table("attendance").rowList())
            rows << row.value("id").toString() + ":" + row.value("student_id").toString() + ":"
                    + row.value("status").toString();
        rows.sort();
        return rows;
    }
};

TEST_F(MarksWithoutASessionTest, SavedAgainOnlineTheyChangeTheirRows)
{
    // A unique key treats nulls as different from each other, so the upsert cannot merge these
    // rows by student, slot and day. Saving again changes the rows in place only if the existing
    // id is known before sending.
    TestEnvironment::setOnline(true);
    await(repository.addBulkAttendance({ dayMark("r1", "s1", at(15)), dayMark("r2", "s2", at(15)) }));
    ASSERT_EQ(backendRows(), (QStringList { "r1:s1:present", "r2:s2:present" }));

    const struct
    {
        const char *name;
        QString firstId;
        AttendanceStatus status;
    } saves[] = {
        { "with the ids read back", "r1", AttendanceStatus::late },
        { "with no ids, as a desk that has not read them", "", AttendanceStatus::excused },
    };
    for (const auto &save : saves) {
        SCOPED_TRACE(save.name);
        // In the second round neither record has an id, and the expected rows are still r1 and r2:
        // the ids have to be looked up by student and day.
        await(repository.addBulkAttendance({ dayMark(save.firstId, "s1", at(15, 16), save.status),
            dayMark(save.firstId.isEmpty() ? "" : "r2", "s2", at(15, 16), AttendanceStatus::absent) }));

        EXPECT_EQ(backendRows(), (QStringList { "r1:s1:" + enumName(save.status), "r2:s2:absent" }));
        EXPECT_EQ(localIds(), (QStringList { "r1", "r2" }));
        // The rows stay marked as synced after the repeated save, so nothing of it is sent once
        // more.
        for (const AttendanceData &row : localRows())
            EXPECT_TRUE(row.isSynced) << row.id.toStdString();
        EXPECT_TRUE(queued().isEmpty());
    }
}

TEST_F(MarksWithoutASessionTest, AnotherDesksMarkOfTheDayIsChangedInPlaceOnlineAndBySync)
{
    backendDayMark("b1", "s1", "absent");
    const struct
    {
        const char *name;
        bool online;
    } ways[] = { { "saved online", true }, { "saved offline, then sent by the sync", false } };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Forgets the copy the previous way left here. Otherwise the save could take b1 from this
        // machine instead of finding it on the backend.
        database->attendance().deleteWhere(Attendance::studentId.equals("s1"));
        TestEnvironment::setOnline(way.online);
        await(repository.addBulkAttendance({ dayMark("", "s1", at(15, 12), AttendanceStatus::late) }));
        if (!way.online) {
            // Offline the mark got an id of this machine, since b1 is unknown here. The row is
            // asserted to exist because its id is passed to the push.
            ASSERT_EQ(localRows().size(), 1);
            TestEnvironment::setOnline(true);
            // Pushes this one row directly. The push has to notice the other desk's mark, update
            // b1 and rename the local row to it.
            await(AttendanceSync::push(*sync, localRows().first().id, std::nullopt));
        }

        EXPECT_EQ(backendRows(), QStringList { "b1:s1:late" }) << "one row for the student's day";
        ASSERT_EQ(localRows().size(), 1);
        EXPECT_EQ(localRows().first().id, "b1") << "this machine's copy takes the backend's id";
        EXPECT_TRUE(localRows().first().isSynced);
        // Offline again, so the day is read from what this machine stored and not from the
        // backend's answer.
        TestEnvironment::setOnline(false);
        QStringList shown;
        for (const AttendanceRecord &record : await(repository.getAttendanceByDate(at(15, 18))))
            shown << record.id + ":" + enumName(record.status);
        EXPECT_EQ(shown, QStringList { "b1:late" }) << "the day shows the one mark";
        // The marks go back to the other desk's status for the next way.
        fake.table("attendance").update("id", "b1", QJsonObject { { "status", "absent" } });
    }
}

TEST_F(AttendanceRepositoryTest, DayListsAnEarlierVersionKeptInThePreferencesAreMovedIntoTheDatabase)
{
    // The setup mixes a list of this centre, its timestamp, one of centre c2, one that the
    // database already has in a newer form, and a students entry that is no attendance list.
    MemoryKeyValueStore &preferences = TestEnvironment::keyValueStore();
    preferences.setString("cache_attendance_2026-01-15_c1", listText({ mark("old1", "s1", at(15, 9)) }));
    preferences.setString("cache_attendance_2026-01-15_c1_timestamp", "2026-01-15T09:00:00.000");
    preferences.setString("cache_attendance_2026-01-14_c2", listText({ mark("other", "s1", at(14)) }));
    preferences.setString("cache_attendance_2026-01-13_c1", listText({ mark("stale", "s1", at(13)) }));
    preferences.setString("cache_students_c1", "[]");
    // Written by this version since: newer than the preferences' copy.
    local.saveAttendance(at(13), { mark("new13", "s2", at(13)) });

    AttendanceLocalSource::moveDayListsFromPreferences(*database);

    EXPECT_EQ(dayIds(at(15)), QStringList { "old1" });
    // For the 13th the database already had a list, so the preferences' copy is dropped instead of
    // overwriting the newer one.
    EXPECT_EQ(dayIds(at(13)), QStringList { "new13" });
    QStringList keys = dayListKeys();
    keys.sort();
    EXPECT_EQ(keys,
        (QStringList { "cache_attendance_2026-01-13_c1", "cache_attendance_2026-01-14_c2",
            "cache_attendance_2026-01-15_c1" }))
        << "another centre's list keeps its key";
    // All attendance keys are gone, the timestamp and the outdated copy included, so the next
    // start finds nothing left to move.
    EXPECT_EQ(preferences.keys().filter("cache_attendance_"), QStringList {});
    EXPECT_TRUE(preferences.contains("cache_students_c1"));
    // Two were moved, the 15th of c1 and the 14th of c2; the copy for the 13th was removed without
    // being counted.
    EXPECT_TRUE(
        console.contains("🔄 [AttendanceLocal] Moved 2 day list(s) from the preferences into the database"));

    // A save of the day merges into the moved list.
    await(repository.addBulkAttendance({ mark("r1", "s2", at(15, 16)) }));
    // old1 was marked for s1 and r1 for s2, so both stay; had the save started a new list, old1
    // would be missing.
    EXPECT_EQ(dayIds(at(15)), (QStringList { "old1", "r1" }));
}

TEST_F(AttendanceRepositoryTest, ADayListThatCouldNotBeMovedStaysInThePreferencesForTheNextStart)
{
    MemoryKeyValueStore &preferences = TestEnvironment::keyValueStore();
    preferences.setString("cache_attendance_2026-01-15_c1", listText({ mark("old1", "s1", at(15, 9)) }));
    // Makes the database refuse the insert. The preferences entry may be removed only once the
    // list is stored, or the marks would be lost from both places.
    database->execute(QStringLiteral("PRAGMA query_only = ON"));

    AttendanceLocalSource::moveDayListsFromPreferences(*database);

    EXPECT_TRUE(preferences.contains("cache_attendance_2026-01-15_c1"));
    EXPECT_TRUE(
        console.contains("⚠️ [AttendanceLocal] The day lists could not be moved from the preferences: "));

    database->execute(QStringLiteral("PRAGMA query_only = OFF"));
    // The same call again stands for the next start: it needs no memory of the failed attempt,
    // just the entry that was left behind.
    AttendanceLocalSource::moveDayListsFromPreferences(*database);
    EXPECT_FALSE(preferences.contains("cache_attendance_2026-01-15_c1"));
    EXPECT_EQ(dayIds(at(15)), QStringList { "old1" });
}

TEST_F(AttendanceRepositoryTest, OfflineReadsOfFiguresAreEmpty)
{
    // Figures, ranges and a student's history come from the backend alone. Offline they are empty
    // without an error, unlike the day read, which falls back to local marks.
    EXPECT_EQ(await(repository.getAttendanceStats(at(15))), AttendanceStats {});
    EXPECT_TRUE(await(repository.getAttendanceRange(at(1), at(15))).isEmpty());
    EXPECT_TRUE(await(repository.getAttendanceByStudent("s1")).isEmpty());
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}

// Needs no fixture: the text depends on nothing but the key and the time passed in. The window
// number is the time divided by 15000 ms, rounded down: 1700000009999 is the last millisecond of
// window 113333333, and 1700000010000 is exactly 113333334 x 15000, where the code changes.
TEST(AttendanceOfflineQr, TheUniversalTextFollowsTheFifteenSecondWindow)
{
    const struct
    {
        qint64 epochMs;
        const char *text;
    } cases[] = {
        { 1700000000000, "UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849" },
        { 1700000009999, "UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849" },
        { 1700000010000, "UNIVERSAL:DEFAULT:113333334:7572250913fbde6ec5e8157101e365c4" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.epochMs);
        EXPECT_EQ(AttendanceRepository::offlineUniversalQr("abc123", c.epochMs), c.text);
    }
}

TEST_F(AttendanceRepositoryTest, TheCentreQrKeyIsCachedInTheSecureStoreOnly)
{
    // A fixed clock keeps every offline code of this test in window 113333333, so the expected
    // text stays the same.
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
    try {
        await(repository.getUniversalQr());
        ADD_FAILURE() << "no key was ever cached";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "No internet and no cached key for Offline QR");
    }

    fake.table("center_settings")
        .insert(QJsonObject { { "id", "cs1" }, { "center_id", centerId }, { "universal_qr_key", "abc123" } });
    TestEnvironment::setOnline(true);
    // Online the backend's own code is returned; fetching the key and storing it for later happens
    // alongside.
    EXPECT_EQ(await(repository.getUniversalQr()), "UNIVERSAL:SERVER");
    EXPECT_EQ(TestEnvironment::secureStore().values().value("universal_qr_key_c1"), "abc123");
    // The key can produce valid codes, so it must turn up neither in a plain preference nor, as
    // checked next, in a console line.
    for (const QString &key : TestEnvironment::keyValueStore().keys())
        EXPECT_NE(TestEnvironment::keyValueStore().getString(key).value_or(""), "abc123")
            << key.toStdString();
    for (const QString &line : console.lines())
        EXPECT_FALSE(line.contains("abc123")) << line.toStdString();

    TestEnvironment::setOnline(false);
    EXPECT_EQ(
        await(repository.getUniversalQr()), "UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849");

    TestEnvironment::setOnline(true);
    // The connection is up but the procedure fails; the result has to equal the offline code for
    // the same window.
    fake.failRoute("POST", "/rest/v1/rpc/generate_universal_qr", 500);
    EXPECT_EQ(
        await(repository.getUniversalQr()), "UNIVERSAL:DEFAULT:113333333:5c02cba6b21c02fadda55fc2a3cf4849")
        << "a failing backend falls back to the cached key";
}

TEST_F(AttendanceRepositoryTest, LiveSessionsHaveOfflineStandIns)
{
    clock->setNow(QDateTime::fromMSecsSinceEpoch(1700000000000));
    // The offline text is made of the session id and the clock's milliseconds, whereas the
    // backend's answer further down ends in a signature part.
    EXPECT_EQ(await(repository.getSessionQr("s1")), "SESSION:s1:1700000000000");

    const LiveSession started = await(repository.startAttendanceSession("g1"));
    EXPECT_FALSE(started.id.isEmpty());
    EXPECT_EQ(started.groupId, "g1");
    // The flag tells a session made up here from one the backend opened; its id is generated and
    // its link to a stored session stays empty.
    EXPECT_TRUE(started.standIn);
    EXPECT_EQ(started.sessionId, std::nullopt);
    // Default status with just the offline mark set, so a reader can tell missing figures from
    // real zeros.
    LiveSessionStatus offlineStatus;
    offlineStatus.offline = true;
    EXPECT_EQ(await(repository.getAttendanceSessionStatus("s1")), offlineStatus);
    expectFailure(repository.endAttendanceSession("s1"), "يجب توفر اتصال بالإنترنت لتعديل البيانات");
    EXPECT_TRUE(procedureCalls.isEmpty());

    TestEnvironment::setOnline(true);
    EXPECT_EQ(await(repository.getSessionQr("s1")), "SESSION:s1:signed");
    const LiveSession live = await(repository.startAttendanceSession("g1"));
    EXPECT_EQ(live.id, "live1");
    EXPECT_FALSE(live.standIn);
    EXPECT_EQ(await(repository.getAttendanceSessionStatus("s1")).presentCount, 3);
    await(repository.endAttendanceSession("s1"));
    EXPECT_EQ(procedureCalls.last().first, "end_attendance_session");

    fake.failRoute("POST", "/rest/v1/rpc/end_attendance_session", 500);
    EXPECT_ANY_THROW(await(repository.endAttendanceSession("s1")))
        << "an open session is never reported ended";
    fake.failRoute("POST", "/rest/v1/rpc/generate_session_qr", 500);
    EXPECT_EQ(await(repository.getSessionQr("s1")), "SESSION:s1:1700000000000");
}

TEST_F(AttendanceRepositoryTest, ASmartSessionIsTheStoredRowOnlineAndAStandInOfflineOrWhenRefused)
{
    // The session opens at 16:00, counts as on time until 16:15 and closes at 17:30.
    const QDateTime opens = at(15, 16);
    const QDateTime onTime = opens.addSecs(15 * 60);
    const QDateTime closes = opens.addSecs(90 * 60);

    const LiveSession offline = await(repository.createSmartSession(closes, "g1", onTime, opens));
    EXPECT_TRUE(offline.standIn);
    EXPECT_EQ(offline.groupId, "g1");
    EXPECT_FALSE(offline.id.isEmpty());
    EXPECT_TRUE(fake.table("attendance_sessions").rowList().isEmpty());

    TestEnvironment::setOnline(true);
    const LiveSession live = await(repository.createSmartSession(closes, "g1", onTime, opens));
    const QList<QJsonObject> rows = fake.table("attendance_sessions").rowList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("status"), "scheduled");
    // Online the id is the one of the stored row, so later calls with it refer to something the
    // backend knows.
    EXPECT_EQ(live.id, rows[0].value("id").toString());
    EXPECT_FALSE(live.standIn);
    EXPECT_EQ(live.groupId, "g1");
    EXPECT_EQ(live.closesAt, closes);
    EXPECT_EQ(live.onTimeUntil, onTime);

    fake.failRoute("POST", "/rest/v1/attendance_sessions", 500);
    const LiveSession refused = await(repository.createSmartSession(closes, "g1", onTime, opens));
    EXPECT_TRUE(refused.standIn);
    EXPECT_NE(refused.id, offline.id);
    EXPECT_FALSE(
        console.linesStartingWith("⚠️ [AttendanceRepo] Remote create smart session failed: ").isEmpty());
}
