/*
 * Checks the attendance calls that go straight to the backend, with a fake server in its place.
 * Tests either put rows into the fake's tables and read them through the remote source, or write
 * through the source and inspect the resulting rows and requests. A second centre's rows run
 * through many of them, because reads, updates and deletions must stay within the signed-in
 * centre. The failure tests tell calls that throw from calls that answer with an empty result.
 */
#include "features/attendance/data/attendance_remote_source.h"

#include "features/attendance/attendance_fixture.h"

namespace {

class AttendanceRemoteSourceTest : public AttendanceDataTest
{
protected:
    // Writes into the fake table directly, past the source under test, which is how a test can own
    // rows of a centre it is not signed in to.
    QJsonObject backendRow(const QString &id, const QString &studentId, const QString &day,
        const QString &status, const QString &center = centerId)
    {
        return fake.table("attendance")
            .insert(QJsonObject { { "id", id }, { "student_id", studentId },
                // A slot belongs to one centre.
                { "session_id", center == centerId ? QStringLiteral("slot1") : "slot-" + center },
                { "date", day }, { "status", status }, { "center_id", center } });
    }

    AttendanceRemoteSource remote;
};

} // namespace

TEST_F(AttendanceRemoteSourceTest, StatisticsCountPresentRowsOfTheCentre)
{
    backendRow("a1", "s1", "2026-01-15", "present");
    backendRow("a2", "s2", "2026-01-15", "present");
    backendRow("a3", "s3", "2026-01-15", "late");
    backendRow("a4", "s4", "2026-01-15", "absent");
    backendRow("a5", "s5", "2026-01-15", "present", "other-centre");
    backendRow("a6", "s6", "2026-01-14", "absent");

    // Four rows of this centre fall on the 15th and two are present, so the rate is 2 / 4 = 50.0.
    // A late student counts in the total but not as present.
    EXPECT_EQ(await(remote.getAttendanceStats(at(15))), (AttendanceStats { 4, 2, 50.0, true }));
    // A day without rows is still a valid answer: the rate is 0.0 instead of a division by zero,
    // and the last field stays true.
    EXPECT_EQ(await(remote.getAttendanceStats(at(16))), (AttendanceStats { 0, 0, 0.0, true }));
    // The four rows of the 15th plus the one of the 14th; the other centre's row stays out.
    EXPECT_EQ(await(remote.getAttendanceStats()).total, 5) << "without a date: every day";

    console.clear();
    fake.goAway();
    // A backend that cannot be reached gives default figures instead of an exception, and without
    // an attendance line on the console, which was cleared just before.
    EXPECT_EQ(await(remote.getAttendanceStats(at(15))), AttendanceStats {});
    EXPECT_TRUE(console.lines().filter("Attendance").isEmpty()) << console.lines().join('\n').toStdString();
}

TEST_F(AttendanceRemoteSourceTest, StartingASessionTakesTheFirstSessionOfAListAndFailsOnAnEmptyOne)
{
    startReply = QJsonArray { QJsonObject { { "id", "first" } }, QJsonObject { { "id", "second" } } };
    EXPECT_EQ(await(remote.startAttendanceSession("g1")).id, "first");
    const QJsonObject params = procedureCalls.last().second;
    // The caller passes the group alone; centre and creator come from the signed-in user, and 90
    // and 15 minutes are filled in as defaults.
    EXPECT_EQ(params,
        (QJsonObject { { "p_group_id", "g1" }, { "p_center_id", centerId }, { "p_created_by", ownerId },
            { "p_duration_minutes", 90 }, { "p_on_time_minutes", 15 } }));

    startReply = QJsonArray {};
    try {
        await(remote.startAttendanceSession("g1"));
        FAIL() << "an empty answer must fail";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Failed to start session: No data returned");
    }

    // Text that is no session at all must fail as well, not turn into a session with empty fields.
    startReply = FakeReply("not a session");
    EXPECT_ANY_THROW(await(remote.startAttendanceSession("g1")));
}

TEST_F(AttendanceRemoteSourceTest, SavingTheSameRecordsAgainReplacesTheirRows)
{
    const QList<AttendanceRecord> first { mark("r1", "s1", at(15)),
        mark("r2", "s2", at(15), AttendanceStatus::absent) };
    await(remote.addBulkAttendance(first));
    // The ids stay the same and r2 goes from absent to late, so the second save has to update two
    // rows instead of adding two.
    QList<AttendanceRecord> again = first;
    again[1].status = AttendanceStatus::late;
    await(remote.addBulkAttendance(again));

    EXPECT_EQ(backendIds(), (QStringList { "r1", "r2" }));
    EXPECT_EQ(fake.table("attendance").find("id", "r2")->value("status"), "late");
    EXPECT_EQ(fake.table("attendance").find("id", "r1")->value("center_id"), centerId);
}

TEST_F(AttendanceRemoteSourceTest, ASecondDeskMarkingTheSameSlotAndDayReplacesTheStudentsRow)
{
    await(remote.addBulkAttendance(
        { mark("a1", "s1", at(15, 9)), mark("a2", "s2", at(15, 9), AttendanceStatus::absent) }));
    // Another desk, its own ids, later the same day: one row per student stays.
    await(remote.addBulkAttendance({ mark("b1", "s1", at(15, 11), AttendanceStatus::late) }));
    // Another slot or another day is a mark of its own.
    await(remote.addBulkAttendance(
        { mark("c1", "s1", at(15, 11), AttendanceStatus::present, "slot2"), mark("d1", "s1", at(16, 9)) }));

    // Keyed by slot, day and student, the values show which write won: b1 replaced a1 together
    // with its id, while c1 differs in the slot and d1 in the day.
    QMap<QString, QString> rows;
    for (const QJsonObject &row : fake.table("attendance").rowList())
        rows.insert(row.value("schedule_id").toString() + " " + row.value("date").toString() + " "
                + row.value("student_id").toString(),
            row.value("id").toString() + ":" + row.value("status").toString());
    EXPECT_EQ(rows,
        (QMap<QString, QString> { { "slot1 2026-01-15 s1", "b1:late" },
            { "slot1 2026-01-15 s2", "a2:absent" }, { "slot2 2026-01-15 s1", "c1:present" },
            { "slot1 2026-01-16 s1", "d1:present" } }));

    // The conflict columns must be named: PostgREST otherwise merges on the primary key, where b1
    // and a1 would not meet.
    const FakeRequest upsert = fake.requestsTo("POST", "/rest/v1/attendance").first();
    EXPECT_EQ(upsert.param("on_conflict"), "student_id,schedule_id,date");
    EXPECT_TRUE(upsert.header("prefer").contains("resolution=merge-duplicates"));
    // QJsonObject keeps its keys sorted, so the list compares alphabetically whatever the order in
    // which they were written.
    EXPECT_EQ(upsert.json().toArray().first().toObject().keys(),
        (QStringList { "center_id", "check_in_time", "check_out_time", "date", "id", "notes", "schedule_id",
            "session_id", "status", "student_id", "updated_at" }))
        << "the row as written, the slot under session_id and schedule_id";
    EXPECT_EQ(upsert.json().toArray().first().toObject().value("schedule_id"), "slot1");
}

TEST_F(AttendanceRemoteSourceTest, AnUpdateTellsWhetherTheCentreHadTheRow)
{
    backendRow("a1", "s1", "2026-01-15", "absent");
    backendRow("foreign", "s9", "2026-01-15", "absent", "other-centre");

    EXPECT_TRUE(await(remote.updateAttendance(mark("a1", "s1", at(15), AttendanceStatus::late))));
    EXPECT_EQ(fake.table("attendance").find("id", "a1")->value("status"), "late");
    // No matching row is reported as false, not as an exception, so a caller has to look at the
    // result.
    EXPECT_FALSE(await(remote.updateAttendance(mark("unknown", "s1", at(15)))));
    // The id exists, but under another centre; the answer is the same as for an unknown id and the
    // row keeps its status.
    EXPECT_FALSE(await(remote.updateAttendance(mark("foreign", "s9", at(15)))));
    EXPECT_EQ(fake.table("attendance").find("id", "foreign")->value("status"), "absent");
}

TEST_F(AttendanceRemoteSourceTest, ADeleteLeavesOtherCentresRowsAlone)
{
    backendRow("a1", "s1", "2026-01-15", "present");
    backendRow("foreign", "s9", "2026-01-15", "present", "other-centre");

    await(remote.deleteAttendance("a1"));
    // Deleting another centre's id or an unknown one finishes without an error: a failure would be
    // thrown by the await.
    await(remote.deleteAttendance("foreign"));
    await(remote.deleteAttendance("unknown"));

    EXPECT_EQ(backendIds(), QStringList { "foreign" });
}

TEST_F(AttendanceRemoteSourceTest, DayAndRangeReadsTakeTheCentresRowsWithTheirNames)
{
    fake.table("students").insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" } });
    backendRow("d14", "s1", "2026-01-14", "present");
    backendRow("d15", "s1", "2026-01-15", "late");
    backendRow("d16", "s1", "2026-01-16", "absent");
    backendRow("d17", "s1", "2026-01-17", "absent");
    backendRow("foreign", "s1", "2026-01-15", "present", "other-centre");

    // The hour does not matter: 23:00 on the 15th reads the whole calendar day, and the other
    // centre's row of that day is left out.
    const QList<AttendanceRecord> day = await(remote.getAttendanceByDate(at(15, 23)));
    ASSERT_EQ(day.size(), 1);
    EXPECT_EQ(day[0].id, "d15");
    EXPECT_EQ(day[0].studentName, "منى");
    EXPECT_EQ(day[0].status, AttendanceStatus::late);

    QStringList range;
    // Both ends belong to the range: the 14th and the 16th are in, the 17th is out. The ids are
    // sorted since order is not checked here.
    for (const AttendanceRecord &record : await(remote.getAttendanceRange(at(14), at(16))))
        range << record.id;
    range.sort();
    EXPECT_EQ(range, (QStringList { "d14", "d15", "d16" }));

    const QList<AttendanceRecord> history = await(remote.getAttendanceByStudent("s1"));
    // All four of the centre's rows for the student; the fifth row is the other centre's.
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history.first().id, "d17") << "newest first";
}

TEST_F(AttendanceRemoteSourceTest, WithoutACentreNothingIsSent)
{
    await(SupabaseClientManager::auth().signOut());
    // Cleared after signing out, so that the last check counts just the requests made without a
    // centre.
    fake.clearRequests();

    try {
        await(remote.addBulkAttendance({ mark("r1", "s1", at(15)) }));
        FAIL() << "a save without a centre must fail";
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "Center ID غير موجود");
    }
    // Without a centre the save and the day read throw, while figures, history and key come back
    // empty.
    EXPECT_ANY_THROW(await(remote.getAttendanceByDate(at(15))));
    EXPECT_EQ(await(remote.getAttendanceStats(at(15))), AttendanceStats {});
    EXPECT_TRUE(await(remote.getAttendanceByStudent("s1")).isEmpty());
    EXPECT_EQ(await(remote.fetchUniversalQrKey()), std::nullopt);
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}

TEST_F(AttendanceRemoteSourceTest, TheQrKeyIsReadFromTheCentreSettings)
{
    // A missing settings row and, further down, a refused read both give no key; neither throws.
    EXPECT_EQ(await(remote.fetchUniversalQrKey()), std::nullopt) << "no settings row";
    fake.table("center_settings")
        .insert(QJsonObject { { "id", "cs1" }, { "center_id", centerId }, { "universal_qr_key", "abc123" } });
    EXPECT_EQ(await(remote.fetchUniversalQrKey()), QString("abc123"));
    fake.failRoute("GET", "/rest/v1/center_settings", 403);
    EXPECT_EQ(await(remote.fetchUniversalQrKey()), std::nullopt);
}
