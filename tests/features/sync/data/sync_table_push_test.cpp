/*
 * Leaves unsynced rows in the local database, runs the engine without queued operations and checks
 * how the table push sends the rows to the fake backend and marks them synced. The constructor
 * supplies the same rows to each test: a student the backend already has, a subject, a weekly
 * slot, two groups and a payment. A row whose sending fails stays unsynced and the push goes on,
 * whereas a failure to write the local flag ends the push and fails the run.
 */
#include "core/sync/sync_table_push.h"

#include "features/sync/data/sync_stages_fixture.h"
#include "support/ids_of.h"

namespace {

class SyncTablePushTest : public SyncStagesTest
{
protected:
    SyncTablePushTest()
    {
        // The backend has s1 under a shorter name than the local row, so pushing the student is an
        // update.
        addBackendStudent("s1", "منى");
        database->subjects().insert(
            SubjectData { "sub1", centerId, "فيزياء", {}, 120, true, false, updatedAt });
        database->sessions().insert(Session {
            "slot1", centerId, "math", "", {}, 1, "10:00", "11:00", "scheduled", false, updatedAt });
        addUnsyncedStudent("s1", "منى أحمد");
        addUnsyncedGroup("g1");
        addUnsyncedGroup("g2");
        addUnsyncedPayment("p1", "s1", QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    }

    // Gives -1 for a line that was not printed. Check for that before comparing positions, because
    // -1 would count as earlier than a line that exists.
    int indexOfLine(const QString &line) const { return int(console.lines().indexOf(line)); }
};

} // namespace

TEST_F(SyncTablePushTest, SendsTheTablesInOrderAndMarksOnlyTheSentRowsSynced)
{
    // Refuses the insert of g1 alone, so g2, sent to the same path, shows whether the push goes on
    // inside the same table.
    fake.failWhere(
        [](const FakeRequest &request) {
            return request.method == "POST" && request.path == "/rest/v1/groups"
                && request.json().toObject().value("id") == "g1";
        },
        400, QJsonObject { { "code", "23514" }, { "message", "check constraint violated" } });

    runSync();

    // The counts follow from the constructor's rows, with both groups in one line.
    const QStringList order { "Pushing 1 students...", "Pushing 1 subjects...", "Pushing 1 sessions...",
        "Pushing 2 groups...", "Pushing 1 payments..." };
    for (qsizetype i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i].toStdString());
        ASSERT_GE(indexOfLine(order[i]), 0);
        if (i > 0) {
            EXPECT_LT(indexOfLine(order[i - 1]), indexOfLine(order[i]));
        }
    }
    const QStringList groupFailures = console.linesStartingWith("⚠️ Failed to push group g1: ");
    ASSERT_EQ(groupFailures.size(), 1);
    EXPECT_TRUE(groupFailures.first().contains("check constraint violated"));
    EXPECT_LT(indexOfLine(groupFailures.first()), indexOfLine("Pushing 1 payments..."));

    EXPECT_FALSE(database->groups().selectOne(Groups::id.equals("g1")).isSynced);
    const GroupData g2 = database->groups().selectOne(Groups::id.equals("g2"));
    EXPECT_TRUE(g2.isSynced);
    EXPECT_EQ(g2.updatedAt, updatedAt) << "marking a row synced leaves its time of change";
    const PaymentData p1 = database->payments().selectOne(Payments::id.equals("p1"));
    EXPECT_TRUE(p1.isSynced);
    // The backend keeps the payment under its own id, so the pull that follows finds it there.
    EXPECT_EQ(idsOf(database->payments().select()), QStringList { "p1" }) << "one row for the one payment";
    EXPECT_TRUE(database->students().selectOne(Students::id.equals("s1")).isSynced);
    EXPECT_TRUE(database->subjects().selectOne(Subjects::id.equals("sub1")).isSynced);
    EXPECT_TRUE(database->sessions().selectOne(Sessions::id.equals("slot1")).isSynced);
    // Local names and backend tables differ here: a subject goes to "courses" and a session to
    // "schedules".
    EXPECT_TRUE(fake.table("courses").find("id", "sub1"));
    EXPECT_TRUE(fake.table("schedules").find("id", "slot1"));
    EXPECT_TRUE(fake.table("groups").find("id", "g2"));
    EXPECT_FALSE(fake.table("groups").find("id", "g1"));
    EXPECT_EQ(invoices.addCalls.size(), 1);
    EXPECT_EQ(sync->status(), SyncStatus::Success) << "one group that fails does not fail the run";
}

TEST_F(SyncTablePushTest, KeepsWhatTheBackendHoldsAndTheRowDoesNot)
{
    // The backend's copies carry a discount, a slot teacher and weekly slots that no local row keeps.
    fake.table("students")
        .update("id", "s1", QJsonObject { { "discount_type", "percentage" }, { "discount_value", 10 } });
    fake.table("teachers").insert(QJsonObject { { "id", "t9" }, { "user_id", ownerId } });
    // The backend's slot runs from 09:00 to 10:00 with a teacher, the local one from 10:00 to
    // 11:00 without. After the push the start has to be 10:00 and the teacher still t9, which
    // shows that a column missing locally is left out and not sent empty.
    fake.table("schedules")
        .insert(QJsonObject { { "id", "slot1" }, { "center_id", centerId }, { "course_id", "math" },
            { "teacher_id", "t9" }, { "day_of_week", 1 }, { "start_time", "09:00" }, { "end_time", "10:00" },
            { "status", "scheduled" } });
    addBackendGroup("g2", QJsonObject { { "teacher_id", "t9" }, { "location_name", "القاعة الكبرى" } });
    fake.table("schedules")
        .insert(QJsonObject { { "id", "g2-slot" }, { "center_id", centerId }, { "group_id", "g2" },
            { "course_id", "math" }, { "day_of_week", 3 }, { "start_time", "16:00" }, { "end_time", "17:00" },
            { "status", "scheduled" } });

    runSync();

    const QJsonObject student = *fake.table("students").find("id", "s1");
    EXPECT_EQ(student.value("discount_type"), "percentage");
    EXPECT_EQ(student.value("discount_value").toDouble(), 10);
    const QJsonObject slot = *fake.table("schedules").find("id", "slot1");
    EXPECT_EQ(slot.value("teacher_id"), "t9");
    EXPECT_EQ(slot.value("start_time"), "10:00") << "the row's own columns are sent";
    const QJsonObject group = *fake.table("groups").find("id", "g2");
    EXPECT_EQ(group.value("teacher_id"), "t9");
    EXPECT_EQ(group.value("location_name"), "القاعة الكبرى");
    EXPECT_TRUE(fake.table("schedules").find("id", "g2-slot"))
        << "a group push without its slots leaves them";
    EXPECT_EQ(fake.table("schedules").findAll("group_id", "g2").size(), 1);
}

TEST_F(SyncTablePushTest, NeverInsertsARowWhoseUpdateWasRefusedOrFailedOnTheWay)
{
    const struct
    {
        const char *name;
        int status;
    } cases[] = {
        { "refused", 403 },
        { "failed on the way", 503 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rules and recorded requests pile up on the fake backend; without clearing them the first
        // case's rules would remain and its requests would be counted again.
        fake.clearRouteRules();
        fake.clearRequests();
        // An update that fails says nothing about whether the row exists, unlike one that finds no
        // row. Following it with an insert could add a second copy, so the row has to wait for
        // another run.
        fake.failWhere(
            [](const FakeRequest &request) {
                return request.method == "PATCH" && request.path == "/rest/v1/schedules";
            },
            c.status, QJsonObject { { "code", "42501" }, { "message", "no" } });
        // On the student's side it is the read of the enrolments that fails, and no insert may
        // follow that either.
        fake.failWhere(
            [](const FakeRequest &request) {
                return request.method == "GET" && request.path == "/rest/v1/student_enrollments";
            },
            c.status, QJsonObject { { "code", "42501" }, { "message", "no" } });

        runSync();

        EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/schedules").isEmpty());
        EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/students").isEmpty());
        // One line per row: the table push tries a row once in a run, without the delays of the
        // queue. Both rows stay unsynced, so the next case can use them as they are.
        EXPECT_EQ(console.linesStartingWith("Error pushing session slot1: ").size(), 1);
        EXPECT_EQ(console.linesStartingWith("Error pushing student s1: ").size(), 1);
        EXPECT_FALSE(database->sessions().selectOne(Sessions::id.equals("slot1")).isSynced);
        EXPECT_FALSE(database->students().selectOne(Students::id.equals("s1")).isSynced);
        console.clear();
    }
}

TEST_F(SyncTablePushTest, ARowThisMachineCannotMarkSyncedFailsThePushAtOnce)
{
    // SQLite's refusal for a file it could open for reading only: the first row reaches the backend,
    // and this machine cannot record that it did.
    database->query("PRAGMA query_only = ON");

    runSync();

    EXPECT_FALSE(fake.requestsTo("PATCH", "/rest/v1/students").isEmpty()) << "the student was sent";
    EXPECT_TRUE(
        console.lines().contains("❌ Error pushing changes: attempt to write a readonly database (code 8)"));
    // Students come first, so a push that went on would have printed this line. Later rows would
    // meet the same refusal to be marked.
    EXPECT_EQ(indexOfLine("Pushing 1 subjects..."), -1) << "no later table is sent";
    EXPECT_FALSE(console.lines().contains("✅ Push completed successfully"));
    EXPECT_FALSE(console.lines().contains("✅ Sync completed successfully"));
    EXPECT_EQ(sync->status(), SyncStatus::Failed);
    // The setting stays with the connection until it is switched off.
    database->query("PRAGMA query_only = OFF");
    EXPECT_FALSE(database->students().selectOne(Students::id.equals("s1")).isSynced);
}
