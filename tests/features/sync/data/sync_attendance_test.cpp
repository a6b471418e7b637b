/*
 * Follows attendance marks from an offline save to the backend and back. The repository stores a
 * mark as an unsynced local row and queues an operation for it; a run then sends the queue, pushes
 * unsynced rows that have no operation and pulls the marks of other desks. The tests compare three
 * places after a run: the backend's table, the local rows with their isSynced flag, and the queue.
 * Later tests let two desks mark the same student, session and day, where one row must remain and
 * the later mark must stand. Two tests go through AttendanceBloc, so that the screen's choice of
 * session and students is covered as well.
 */
#include "core/sync/sync_queue_runner.h"

#include "core/utils/wire_formats.h"

#include "features/attendance/bloc/attendance_bloc.h"
#include "features/attendance/data/attendance_repository.h"
#include "features/groups/data/groups_repository.h"
#include "features/schedule/data/schedule_repository.h"
#include "features/students/data/students_repository.h"
#include "features/sync/data/sync_stages_fixture.h"
#include "support/real_time_limit.h"

// Attendance marked offline through the repository, then runs once the backend is reachable.
namespace {

// A test starts offline with s1, s2 and s3 on the backend, so a save through the repository lands
// in the queue. Tests that first need data from the backend go online, run a sync and go offline
// again.
class SyncAttendanceTest : public SyncStagesTest
{
protected:
    SyncAttendanceTest()
    {
        for (const char *id : { "s1", "s2", "s3" })
            addBackendStudent(id, QStringLiteral("طالب ") + id);
        setOnline(false);
    }

    // Builds a mark for slot1 on 2026-01-15 at 10:00. Two marks for the same student therefore
    // mean the same student, session and day whatever their ids are, unless the test changes the
    // session afterwards.
    static AttendanceRecord mark(const QString &id, const QString &studentId, AttendanceStatus status)
    {
        AttendanceRecord record;
        record.id = id;
        record.studentId = studentId;
        record.studentName = QStringLiteral("طالب ") + studentId;
        record.sessionId = QStringLiteral("slot1");
        record.date = QDateTime(QDate(2026, 1, 15), QTime(10, 0));
        record.status = status;
        return record;
    }

    // What the backend holds per student: its status.
    QMap<QString, QString> backendStatuses()
    {
        QMap<QString, QString> statuses;
        for (const QJsonObject &row : fake.table("attendance").rowList()) {
            // Every call also checks for duplicates: a second row for a student fails the test
            // here, though the map goes on with the later row. A test that uses this must
            // therefore keep a student to one session.
            EXPECT_FALSE(statuses.contains(row.value("student_id").toString())) << "one row per student";
            statuses.insert(row.value("student_id").toString(), row.value("status").toString());
        }
        return statuses;
    }

    // The ids come in the order of the select, without sorting; the tests compare them with a
    // single id, a count or an empty list, where the order does not matter.
    QStringList unsyncedLocalIds() const
    {
        QStringList ids;
        for (const AttendanceData &row : database->attendance().select(Attendance::isSynced.equals(false)))
            ids.append(row.id);
        return ids;
    }

    // Lets the waits between retries pass, so that a refused operation has used up its attempts
    // when this returns; the tests with a refusal rely on that for their retryCount of 3.
    void reconnectAndSync()
    {
        setOnline(true);
        runSyncLettingRetriesPass();
    }

    AttendanceRepository attendance { NetworkMonitor::instance() };
};

} // namespace

// The plain path: three marks give three operations and three unsynced rows, and one run must
// empty both. The later tests vary one condition of this path at a time.
TEST_F(SyncAttendanceTest, MarksSavedOfflineReachTheBackendOncePerStudentAndLeaveNothingQueued)
{
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::present),
        mark("a2", "s2", AttendanceStatus::absent), mark("a3", "s3", AttendanceStatus::late) }));
    ASSERT_EQ(sync->queue().operations().size(), 3);
    ASSERT_EQ(unsyncedLocalIds().size(), 3);

    reconnectAndSync();

    EXPECT_EQ(backendStatuses(),
        (QMap<QString, QString> { { "s1", "present" }, { "s2", "absent" }, { "s3", "late" } }));
    const QJsonObject row = *fake.table("attendance").find("id", "a1");
    EXPECT_EQ(row.value("center_id"), centerId);
    EXPECT_EQ(row.value("session_id"), "slot1");
    // The mark was made at 10:00, but the backend gets the day alone. Marks for one session on one
    // day can thus be matched whatever hour they carry.
    EXPECT_EQ(row.value("date"), "2026-01-15");
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(sync->status(), SyncStatus::Success);
    // This console line would show that a run met a table it has no handling for; attendance must
    // not be one.
    EXPECT_TRUE(console.linesStartingWith("Unsupported table type").isEmpty());
}

TEST_F(SyncAttendanceTest, AnOfflineCorrectionAndDeletionAreReplayed)
{
    setOnline(true);
    // Saved while online, so both rows are on the backend without a run. The correction and the
    // deletion below then have something there to change.
    await(attendance.addBulkAttendance(
        { mark("a1", "s1", AttendanceStatus::present), mark("a2", "s2", AttendanceStatus::present) }));
    ASSERT_EQ(fake.table("attendance").rowList().size(), 2);
    setOnline(false);

    AttendanceRecord corrected = mark("a1", "s1", AttendanceStatus::excused);
    corrected.notes = QStringLiteral("عذر طبي");
    await(attendance.updateAttendance(corrected));
    await(attendance.deleteAttendance("a2"));
    // A mark someone else already removed from the backend counts as deleted.
    await(attendance.addBulkAttendance({ mark("a3", "s3", AttendanceStatus::present) }));
    await(attendance.deleteAttendance("a3"));
    // The update of a1, the deletion of a2, and the creation and deletion of a3 stay four separate
    // operations. Their order matters: a3 must be created before it is deleted, or its row would
    // be left on the backend.
    ASSERT_EQ(sync->queue().operations().size(), 4);

    reconnectAndSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "excused" } }));
    EXPECT_EQ(fake.table("attendance").find("id", "a1")->value("notes"), "عذر طبي");
    EXPECT_TRUE(database->attendance().selectOne(Attendance::id.equals("a1")).isSynced);
    EXPECT_FALSE(database->attendance().selectOneOrNone(Attendance::id.equals("a2")));
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

// A refusal must not lose the mark. After its retries the operation stays in the queue as Failed
// and the local row stays unsynced, and a later run sends it without the user doing anything.
TEST_F(SyncAttendanceTest, AMarkTheBackendRefusesStaysQueuedAndUnsyncedForTheNextRun)
{
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::present) }));
    fake.failWhere(
        [](const FakeRequest &request) {
            // Reads are let through, so the run can still pull; it is the writes to attendance
            // that get the 403.
            return request.path == "/rest/v1/attendance" && request.method != "GET";
        },
        403, QJsonObject { { "code", "42501" }, { "message", "permission denied for table attendance" } });

    reconnectAndSync();

    const QList<SyncOperation> kept = sync->queue().operations();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().recordId, "a1");
    EXPECT_EQ(kept.first().status, SyncOperationStatus::Failed);
    EXPECT_EQ(kept.first().retryCount, 3);
    EXPECT_EQ(unsyncedLocalIds(), QStringList { "a1" });
    EXPECT_FALSE(console.linesStartingWith("Error pushing attendance a1").isEmpty());

    fake.clearRouteRules();
    // A single plain run is enough once the refusal is lifted, which shows that a Failed operation
    // with retryCount 3 is still picked up.
    runSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "present" } }));
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

// The rows are written straight into the local database, past the repository, so no operation
// exists for them. They can reach the backend because isSynced is false, not because of the queue.
TEST_F(SyncAttendanceTest, AnUnsyncedRowWithoutAQueuedChangeIsSentByTheTablePush)
{
    // Rows left unsynced with no queued change of their own (a queue dropped or given up on).
    database->attendance().insert(AttendanceData { "a1", centerId, "s1", "slot1",
        QDateTime(QDate(2026, 1, 15), QTime(10, 0)), "late", {}, {}, {}, false, updatedAt });
    // This row has an empty session and a status the app does not use for marks. It must arrive
    // with session_id null and status "absent", while a1 keeps its "late".
    database->attendance().insert(AttendanceData { "a2", centerId, "s2", "",
        QDateTime(QDate(2026, 1, 15), QTime(10, 0)), "unknown", "", {}, {}, false, updatedAt });

    reconnectAndSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "late" }, { "s2", "absent" } }));
    EXPECT_TRUE(fake.table("attendance").find("id", "a2")->value("session_id").isNull());
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    const AttendanceData row = database->attendance().selectOne(Attendance::id.equals("a1"));
    EXPECT_EQ(row.status, "late") << "the table push leaves the row's own columns";
}

// Covers three rows in one pull: b1 of this centre is stored as synced, b2 of centre c2 is left
// out, and a1, which waits here unsent, keeps its own status.
TEST_F(SyncAttendanceTest, ThePullBringsOtherDesksMarksWithoutOverwritingUnsentOnes)
{
    fake.table("attendance")
        .insert(QJsonObject { { "id", "b1" }, { "center_id", centerId }, { "student_id", "s2" },
            { "session_id", "slot1" }, { "date", "2026-01-14" }, { "status", "absent" } });
    fake.table("attendance")
        .insert(QJsonObject { { "id", "b2" }, { "center_id", "c2" }, { "student_id", "s3" },
            { "date", "2026-01-14" }, { "status", "present" } });
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::late) }));
    // The backend's copy of a1 is older than the change waiting here.
    fake.table("attendance")
        .insert(QJsonObject { { "id", "a1" }, { "center_id", centerId }, { "student_id", "s1" },
            { "date", "2026-01-15" }, { "status", "present" } });
    fake.failWhere(
        [](const FakeRequest &request) {
            // Writes are refused so that a1 is still unsent when the pull reads the backend's
            // "present". Had it been sent first, both copies would say "late" and the check below
            // would prove nothing.
            return request.path == "/rest/v1/attendance" && request.method != "GET";
        },
        403, QJsonObject { { "code", "42501" }, { "message", "permission denied for table attendance" } });

    reconnectAndSync();

    const AttendanceData pulled = database->attendance().selectOne(Attendance::id.equals("b1"));
    EXPECT_TRUE(pulled.isSynced);
    EXPECT_EQ(pulled.centerId, centerId);
    EXPECT_EQ(pulled.status, "absent");
    EXPECT_EQ(pulled.sessionId, "slot1");
    EXPECT_FALSE(database->attendance().selectOneOrNone(Attendance::id.equals("b2")))
        << "another centre's mark";
    const AttendanceData kept = database->attendance().selectOne(Attendance::id.equals("a1"));
    EXPECT_FALSE(kept.isSynced);
    EXPECT_EQ(kept.status, "late");
}

// The marking screen is used offline with nothing but what the first sync stored: the groups, the
// schedule and the members. No screen of g1 was opened before, so nothing else could have fetched
// them.
TEST_F(SyncAttendanceTest, AfterTheFirstSyncAGroupNeverOpenedIsMarkedOfflineAndItsMarksArriveOnce)
{
    // g1 meets on Thursdays; s1 and s2 are its members, s3 belongs to another group.
    addBackendGroup("g1");
    addBackendGroup("g2");
    fake.table("schedules")
        .insert(QJsonObject { { "id", "thu-g1" }, { "center_id", centerId }, { "course_id", "math" },
            { "group_id", "g1" }, { "day_of_week", "thursday" }, { "start_time", "16:00" },
            { "end_time", "17:30" }, { "status", "scheduled" } });
    addBackendMembership("s1", "g1");
    addBackendMembership("s2", "g1");
    addBackendMembership("s3", "g2");
    setOnline(true);
    runSync();
    setOnline(false);

    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    AttendanceBloc bloc { attendance, groups, schedule, students };
    // 2026-01-15 is a Thursday and 16:00 is the start of thu-g1, so the bloc can settle on that
    // slot by itself and go on to the marking step without a choice by the user.
    bloc.add(SetAttendanceContext { QDateTime(QDate(2026, 1, 15), QTime(16, 0)) });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().step == AttendanceStep::marking; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().selectedSession->id, "thu-g1");
    QStringList listed;
    for (const Student &student : bloc.state().students)
        listed << student.id;
    // Sorted because the order in which the bloc lists the students is not under test; what counts
    // is that s3, a member of g2, is not among them.
    listed.sort();
    EXPECT_EQ(listed, (QStringList { "s1", "s2" }));

    // s2 is deliberately left unmarked. Submitting still saves a mark for every listed student,
    // hence the two operations below and "absent" for s2 on the backend.
    bloc.add(UpdateStudentStatus { "s1", AttendanceStatus::present });
    bloc.add(SubmitAttendance {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().step == AttendanceStep::success; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(sync->queue().operations().size(), 2);

    reconnectAndSync();
    // The second run has nothing left to send. It is there to show that the marks are not sent
    // again as new rows, which backendStatuses would report.
    runSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "present" }, { "s2", "absent" } }));
    for (const QJsonObject &row : fake.table("attendance").rowList())
        EXPECT_EQ(row.value("session_id"), "thu-g1") << "the slot of g1";
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

// The local id a1 is unknown to the backend, which already has a row for this student, slot and
// day. The mark must change that row, and the local row must then take its id, or the next pull
// would add a second copy here.
TEST_F(SyncAttendanceTest, AMarkSentFromTheQueueTakesTheRowAnotherDeskSavedForTheSameSlotAndDay)
{
    // This row has no updated_at, so there is no time that could make it the later mark; the one
    // made here stands.
    fake.table("attendance")
        .insert(QJsonObject { { "id", "other-desk" }, { "center_id", centerId }, { "student_id", "s1" },
            { "session_id", "slot1" }, { "date", "2026-01-15" }, { "status", "absent" } });
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::late) }));

    reconnectAndSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "late" } }));
    EXPECT_EQ(fake.table("attendance").rowList().first().value("id"), "other-desk") << "changed in place";
    QStringList here;
    for (const AttendanceData &row : database->attendance().select())
        here << row.id + ":" + row.status;
    EXPECT_EQ(here, QStringList { "other-desk:late" }) << "this machine's mark under the backend's id";
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SyncAttendanceTest, ASessionsMarksGoInOneRequestAndEachOperationEndsAsIfSentAlone)
{
    // A fourth student is needed for the mark of slot2, because backendStatuses accepts one row
    // per student.
    addBackendStudent("s4", "طالب s4");
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::present),
        mark("a2", "s2", AttendanceStatus::absent), mark("a3", "s3", AttendanceStatus::late) }));
    // Another session's mark, queued after them, goes on its own.
    AttendanceRecord other = mark("b1", "s4", AttendanceStatus::present);
    other.sessionId = QStringLiteral("slot2");
    await(attendance.addBulkAttendance({ other }));
    fake.clearRequests();

    reconnectAndSync();

    // Four operations make two requests: a1, a2 and a3 share slot1 and the day and go together,
    // while b1 belongs to slot2 and goes in the second.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/attendance").size(), 2);
    EXPECT_TRUE(fake.requestsTo("PATCH", "/rest/v1/attendance").isEmpty())
        << "marks go by student, session and day";
    EXPECT_EQ(backendStatuses(),
        (QMap<QString, QString> {
            { "s1", "present" }, { "s2", "absent" }, { "s3", "late" }, { "s4", "present" } }));
    EXPECT_EQ(fake.table("attendance").find("id", "a2")->value("session_id"), "slot1");
    EXPECT_EQ(fake.table("attendance").find("id", "b1")->value("session_id"), "slot2");
    QStringList sent;
    for (const QString &line : console.lines()) {
        if (line.startsWith("📤 Pushing create operation for attendance.")
            || line.startsWith("✅ Successfully pushed record"))
            sent << line;
    }
    // Though three marks share a request, the console must show the start and the success of each
    // operation in queue order, so four operations give eight lines. A single line for the whole
    // request would hide which record it was about.
    EXPECT_EQ(sent,
        (QStringList { "📤 Pushing create operation for attendance.a1",
            "✅ Successfully pushed record a1 to attendance", "📤 Pushing create operation for attendance.a2",
            "✅ Successfully pushed record a2 to attendance", "📤 Pushing create operation for attendance.a3",
            "✅ Successfully pushed record a3 to attendance", "📤 Pushing create operation for attendance.b1",
            "✅ Successfully pushed record b1 to attendance" }));
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(sync->status(), SyncStatus::Success);
}

// One refused mark must not hold back the others of its session. The shared request fails as a
// whole, then the marks go one by one: a1 and a3 arrive, a2 is refused again and is the one left
// waiting.
TEST_F(SyncAttendanceTest, WhenASessionsRequestIsRefusedEachMarkIsSentAloneAndOnlyTheRefusedOneWaits)
{
    await(attendance.addBulkAttendance({ mark("a1", "s1", AttendanceStatus::present),
        mark("a2", "s2", AttendanceStatus::absent), mark("a3", "s3", AttendanceStatus::late) }));
    fake.failWhere(
        [](const FakeRequest &request) {
            return request.path == "/rest/v1/attendance" && request.method != "GET"
                && request.body.contains("\"s2\"");
        },
        403, QJsonObject { { "code", "42501" }, { "message", "permission denied for table attendance" } });

    reconnectAndSync();

    EXPECT_EQ(backendStatuses(), (QMap<QString, QString> { { "s1", "present" }, { "s3", "late" } }));
    const QList<SyncOperation> kept = sync->queue().operations();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().recordId, "a2");
    EXPECT_EQ(kept.first().status, SyncOperationStatus::Failed);
    EXPECT_EQ(kept.first().retryCount, 3) << "the retries of an operation sent alone";
    EXPECT_EQ(unsyncedLocalIds(), QStringList { "a2" });
    // One success line per mark shows that a1 and a3 were reported after their own request, and
    // not also for the shared one that failed.
    EXPECT_EQ(console.linesStartingWith("✅ Successfully pushed record a1 to attendance").size(), 1);
    EXPECT_EQ(console.linesStartingWith("✅ Successfully pushed record a3 to attendance").size(), 1);
}

// Marks pulled from the backend must be found again when the session is opened offline, and saving
// them again must reuse their rows. The ids p-s1, p-s2 and p-s3 therefore have to survive the save
// and the sync on both sides.
TEST_F(SyncAttendanceTest, APulledSessionMarkedAgainOfflineShowsItsMarksAndKeepsOneRowPerStudent)
{
    addBackendGroup("g1");
    fake.table("schedules")
        .insert(QJsonObject { { "id", "thu-g1" }, { "center_id", centerId }, { "course_id", "math" },
            { "group_id", "g1" }, { "day_of_week", "thursday" }, { "start_time", "16:00" },
            { "end_time", "17:30" }, { "status", "scheduled" } });
    for (const char *id : { "s1", "s2", "s3" }) {
        addBackendMembership(id, "g1");
        // Saved by a desk this morning.
        fake.table("attendance")
            .insert(
                QJsonObject { { "id", QString("p-") + id }, { "center_id", centerId }, { "student_id", id },
                    { "session_id", "thu-g1" }, { "date", "2026-01-15" }, { "status", "present" },
                    { "updated_at", WireFormats::isoDateTime(clock->now().addSecs(-3600)) } });
    }
    setOnline(true);
    runSync();
    setOnline(false);

    GroupsRepository groups { NetworkMonitor::instance() };
    ScheduleRepository schedule { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    AttendanceBloc bloc { attendance, groups, schedule, students };
    bloc.add(SetAttendanceContext { QDateTime(QDate(2026, 1, 15), QTime(16, 0)) });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().step == AttendanceStep::marking; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().attendanceMap,
        (QMap<QString, AttendanceStatus> { { "s1", AttendanceStatus::present },
            { "s2", AttendanceStatus::present }, { "s3", AttendanceStatus::present } }))
        << "the marks saved for the session, from the rows on this machine";

    bloc.add(UpdateStudentStatus { "s2", AttendanceStatus::absent });
    bloc.add(SubmitAttendance {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc.state().step == AttendanceStep::success; }, RealTimeLimit::of(5000)));
    // Still three rows after submitting: the save changed the pulled rows. New rows beside them
    // would make six.
    EXPECT_EQ(database->attendance().select().size(), 3);

    reconnectAndSync();

    QStringList backendRows;
    for (const QJsonObject &row : fake.table("attendance").rowList())
        backendRows << row.value("id").toString() + ":" + row.value("status").toString();
    backendRows.sort();
    EXPECT_EQ(backendRows, (QStringList { "p-s1:present", "p-s2:absent", "p-s3:present" }));
    QStringList localRows;
    // A star marks a row that is not synced. As the backend's list has no stars, comparing the two
    // lists checks ids, statuses and the sync flag at once.
    for (const AttendanceData &row : database->attendance().select())
        localRows << row.id + ":" + row.status + (row.isSynced ? "" : "*");
    localRows.sort();
    EXPECT_EQ(localRows, backendRows);
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

// This desk's marks are from 10:00. The other desk's mark from 11:00 wins with "absent", the one
// from 9:00 loses to "late", and one without a time loses as well. In all three cases the
// backend's id is the one that remains, whoever wins.
TEST_F(SyncAttendanceTest, OfTwoDesksMarksForOneStudentSessionAndDayTheLaterStandsInOneRow)
{
    // The other desk's marks are on the backend; this desk marks the same students offline at 10:00.
    const struct
    {
        const char *name;
        const char *studentId;
        int otherDeskHour;
        const char *standing;
    } cases[] = {
        { "the other desk marked later", "s1", 11, "absent" },
        { "this desk marked later", "s2", 9, "late" },
        { "the other desk's row has no time", "s3", -1, "late" },
    };
    QList<AttendanceRecord> mine;
    for (const auto &c : cases) {
        QJsonObject row { { "id", QString("other-") + c.studentId }, { "center_id", centerId },
            { "student_id", c.studentId }, { "session_id", "slot1" }, { "date", "2026-01-15" },
            { "status", "absent" } };
        // An hour of -1 leaves updated_at out of the row altogether, which is the case of a mark
        // whose time is unknown.
        if (c.otherDeskHour >= 0)
            row.insert("updated_at",
                WireFormats::isoDateTime(QDateTime(QDate(2026, 1, 15), QTime(c.otherDeskHour, 0))));
        fake.table("attendance").insert(row);
        mine.append(mark(QString("mine-") + c.studentId, c.studentId, AttendanceStatus::late));
    }
    await(attendance.addBulkAttendance(mine));

    reconnectAndSync();
    // A second run must change nothing: the winner of the first has to stand after another push
    // and pull.
    runSync();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QJsonObject> onBackend = fake.table("attendance").findAll("student_id", c.studentId);
        ASSERT_EQ(onBackend.size(), 1);
        EXPECT_EQ(onBackend.first().value("status"), c.standing);
        EXPECT_EQ(onBackend.first().value("id"), QString("other-") + c.studentId)
            << "the backend's row changed in place";
        const QList<AttendanceData> here
            = database->attendance().select(Attendance::studentId.equals(c.studentId));
        ASSERT_EQ(here.size(), 1);
        // The id changes here even where this desk's status won, so the local and the backend row
        // stay the same record in later runs.
        EXPECT_EQ(here.first().id, QString("other-") + c.studentId);
        EXPECT_EQ(here.first().status, c.standing);
        EXPECT_TRUE(here.first().isSynced);
    }
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

// The pull has to recognise a mark by student, session and day and not by id alone. Otherwise
// "old" and "new" would both stay, and the student would be present and absent in one session.
TEST_F(SyncAttendanceTest, ThePullReplacesThisMachinesCopyOfAMarkThatAnotherDeskChanged)
{
    // This machine holds s1's mark under the id it once pulled; another desk's later save of the
    // session gave the backend's row another id.
    database->attendance().insert(AttendanceData { "old", centerId, "s1", "slot1",
        QDateTime(QDate(2026, 1, 15), QTime(0, 0)), "present", {}, {}, {}, true, updatedAt });
    fake.table("attendance")
        .insert(QJsonObject { { "id", "new" }, { "center_id", centerId }, { "student_id", "s1" },
            { "session_id", "slot1" }, { "date", "2026-01-15" }, { "status", "absent" },
            { "updated_at", WireFormats::isoDateTime(clock->now()) } });

    reconnectAndSync();

    QStringList here;
    for (const AttendanceData &row : database->attendance().select())
        here << row.id + ":" + row.status;
    // The local row was already synced, so it held no unsent change to protect and could give way
    // to the backend's copy.
    EXPECT_EQ(here, QStringList { "new:absent" });
}

// The rows on the backend have slot1 in session_id but null in schedule_id, so a mark sent with
// slot1 in both does not match them by that key. They must be changed all the same, without a
// second row for either student.
TEST_F(SyncAttendanceTest, ACorrectionOfASessionWhoseBackendRowsHaveNoScheduleIsSentToThoseRows)
{
    // Saved by a backend that kept the session in session_id alone: the key's schedule_id is empty.
    for (const char *id : { "s1", "s2" })
        fake.table("attendance")
            .insert(QJsonObject { { "id", QString("p-") + id }, { "center_id", centerId },
                { "student_id", id }, { "session_id", "slot1" }, { "schedule_id", QJsonValue::Null },
                { "date", "2026-01-15" }, { "status", "present" },
                { "updated_at", WireFormats::isoDateTime(clock->now().addSecs(-3600)) } });
    setOnline(true);
    runSync();
    ASSERT_EQ(database->attendance().select().size(), 2);
    setOnline(false);

    // The desk saves the session again with one student corrected; the marks keep the pulled ids.
    AttendanceRecord first = mark("", "s1", AttendanceStatus::present);
    AttendanceRecord corrected = mark("", "s2", AttendanceStatus::absent);
    // The marks are saved with empty ids, so the repository has to find the pulled rows by
    // student, session and day; p-s1 and p-s2 in the lists below show that it did.
    await(attendance.addBulkAttendance({ first, corrected }));
    reconnectAndSync();
    runSync();

    QStringList backendRows;
    // The third part shows schedule_id, where a null would read as empty text. Both rows must end
    // in slot1, also that of s1, whose status did not change.
    for (const QJsonObject &row : fake.table("attendance").rowList())
        backendRows << row.value("id").toString() + ":" + row.value("status").toString() + ":"
                + row.value("schedule_id").toString();
    backendRows.sort();
    EXPECT_EQ(backendRows, (QStringList { "p-s1:present:slot1", "p-s2:absent:slot1" }))
        << "the rows there changed in place and now carry the session in the key";
    QStringList localRows;
    for (const AttendanceData &row : database->attendance().select())
        localRows << row.id + ":" + row.status + (row.isSynced ? "" : "*");
    localRows.sort();
    EXPECT_EQ(localRows, (QStringList { "p-s1:present", "p-s2:absent" }));
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_EQ(sync->status(), SyncStatus::Success);
}

// Three marks compete: this desk's at the present time, the other desk's an hour later, and a new
// one here two hours later, made while the run is reading. Judged by what was here when the read
// began, "absent" would win, so the local row has to be looked at again before it is replaced.
TEST_F(SyncAttendanceTest, AMarkMadeHereWhileTheBackendsCopyIsReadIsNotReplacedByIt)
{
    // The other desk marked s1 an hour after this desk's offline mark.
    fake.table("attendance")
        .insert(QJsonObject { { "id", "other-s1" }, { "center_id", centerId }, { "student_id", "s1" },
            { "session_id", "slot1" }, { "date", "2026-01-15" }, { "status", "absent" },
            { "updated_at", WireFormats::isoDateTime(clock->now().addSecs(3600)) } });
    await(attendance.addBulkAttendance({ mark("mine-s1", "s1", AttendanceStatus::late) }));
    setOnline(true);

    // While the backend's copy is being read, the desk marks the student again, later than both.
    const std::shared_ptr<FakeGate> read = fake.holdWhere(
        [](const FakeRequest &request) {
            // A GET that carries an "or" filter is the one held, so other reads of the table in
            // the same run pass freely.
            return request.method == "GET" && request.path == "/rest/v1/attendance" && request.hasParam("or");
        },
        1);
    const std::shared_ptr<bool> ended = startRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return read->waiting() == 1; }, RealTimeLimit::of(5000)));
    AttendanceCompanion markedAgain;
    markedAgain.status = QStringLiteral("excused");
    markedAgain.isSynced = false;
    markedAgain.updatedAt = clock->now().addSecs(2 * 3600);
    // Written straight to the database, so no new operation is queued; isSynced being false is
    // what marks the change as unsent. One changed row also proves that the local mark still has
    // the id mine-s1 at this moment.
    ASSERT_EQ(database->attendance().update(markedAgain, Attendance::id.equals("mine-s1")), 1);
    read->release();
    for (int step = 0; step < 300 && !*ended; ++step) {
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        clock->advance(1'000);
    }
    ASSERT_TRUE(*ended);
    // The first run may end with the new mark still waiting here, so another one gives it the
    // chance to reach the backend before the two sides are compared.
    runSync();

    const QList<AttendanceData> here = database->attendance().select(Attendance::studentId.equals("s1"));
    ASSERT_EQ(here.size(), 1);
    EXPECT_EQ(here.first().status, "excused") << "the mark made last stands here";
    const QList<QJsonObject> onBackend = fake.table("attendance").findAll("student_id", "s1");
    ASSERT_EQ(onBackend.size(), 1);
    EXPECT_EQ(onBackend.first().value("status").toString(), "excused") << "and reaches the backend";
    EXPECT_TRUE(unsyncedLocalIds().isEmpty());
}
