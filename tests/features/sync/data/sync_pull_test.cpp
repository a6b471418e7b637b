/*
 * Fills the fake backend and the local database, runs one sync, and compares the local rows, the
 * console lines and the run's status with what a pull should leave. The tests fix two kinds of
 * failure: a kind of data that cannot be read is reported and the next kinds still come, while a
 * write refused by this machine's database stops the pull. Either way the run ends as failed.
 * Others fix which local rows a pull may overwrite, withdraw or must leave, which turns on their
 * synced flag and time stamp. Backend rows and failure rules must be in place before runSync,
 * since the checks look at that run.
 */
#include "core/sync/sync_pull.h"

#include "features/sync/data/sync_stages_fixture.h"
#include "platform/local_storage_status.h"

namespace {

class SyncPullTest : public SyncStagesTest
{
protected:
    // Counts through plain SQL, so one helper serves tables of any type. The name is quoted into
    // the text because SQL cannot bind an identifier as a parameter. COUNT gives a row even for an
    // empty table, so first() has something to read.
    qint64 countOf(const QString &table)
    {
        return database->query(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table))
            .first()
            .at(0)
            .toInteger();
    }
};

} // namespace

// One student is new to this machine and one is known, and both come with subjects, so a single
// run shows how the two are treated differently.
TEST_F(SyncPullTest, WritesANewStudentWithItsSubjectsAndLeavesAKnownStudentsSubjects)
{
    fake.registerProcedure("get_students_roster", [](const FakeCall &call) -> FakeReply {
        // The roster is read page by page until one comes back empty. Without this answer the same
        // two students would be returned for each page asked for.
        if (call.params.value("p_page").toInt() > 1)
            return QJsonArray {};
        return QJsonArray { QJsonObject { { "id", "s9" }, { "name", "سارة" }, { "phone", "01000000009" },
                                { "status", "accepted" },
                                { "subjectIds", QJsonArray { "math", "physics", "chemistry" } } },
            QJsonObject { { "id", "s1" }, { "name", "منى الجديدة" }, { "phone", "01000000001" },
                { "status", "accepted" }, { "subjectIds", QJsonArray { "math", "physics" } } } };
    });
    // Inserted as synced, so the pull is free to overwrite the name. The creation time is far from
    // the test's present, so a rewritten one would stand out.
    database->students().insert(StudentData { "s1", centerId, "منى", "01000000001", {}, {}, {}, "", "",
        "active", QDateTime(QDate(2025, 9, 1), QTime(9, 0)), {}, true, updatedAt });
    database->studentSubjects().insert(StudentSubject { "s1", "arabic" });

    runSync();

    const StudentData added = database->students().selectOne(Students::id.equals("s9"));
    EXPECT_TRUE(added.isSynced);
    // The roster rows above name no centre, so the pull has to fill it in itself.
    EXPECT_EQ(added.centerId, centerId);
    EXPECT_EQ(database->studentSubjects().select(StudentSubjects::studentId.equals("s9")).size(), 3);
    const StudentData known = database->students().selectOne(Students::id.equals("s1"));
    EXPECT_EQ(known.name, "منى الجديدة");
    EXPECT_EQ(known.createdAt, QDateTime(QDate(2025, 9, 1), QTime(9, 0)))
        << "a known student keeps its creation time";
    // The row was inserted with the fixture's older updatedAt, so the present time shows that the
    // pull wrote it.
    EXPECT_EQ(known.updatedAt, clock->now());
    // The backend sent math and physics while this machine had arabic. Replacing them would give 2
    // rows and merging them 3, so 1 means that the local list was left alone.
    EXPECT_EQ(database->studentSubjects().select(StudentSubjects::studentId.equals("s1")).size(), 1);
}

// The groups of one pull are written together or not at all, so a half-written list is never left
// behind.
TEST_F(SyncPullTest, WritesNoGroupOfThePullWhenOneOfThemFails)
{
    for (const char *id : { "g1", "g2", "g3" })
        addBackendGroup(id);
    // The trigger makes SQLite itself refuse one row in the middle of the work, which the fake
    // backend could not bring about. Inserts of g1 and g2 pass it.
    database->execute("CREATE TRIGGER refuse_g3 BEFORE INSERT ON groups WHEN NEW.id = 'g3' "
                      "BEGIN SELECT RAISE(ABORT, 'disk said no'); END");

    runSync();

    // Zero and not two: any groups written before g3 was refused were rolled back with it.
    EXPECT_EQ(countOf("groups"), 0);
    EXPECT_EQ(console.linesStartingWith("Error in _pullGroups: ").size(), 1);
    EXPECT_EQ(sync->status(), SyncStatus::Failed) << "groups that could not be written fail the run";
    EXPECT_TRUE(console.lines().contains("❌ Error pulling changes: not every kind was pulled: groups"));
    EXPECT_FALSE(console.lines().contains("✅ Sync completed successfully"));
}

// A failed read of one kind is caught for that kind, so it costs the run its success but not the
// data of the other kinds.
TEST_F(SyncPullTest, GoesOnWithTheNextKindsWhenTheSubjectsCannotBeRead)
{
    addBackendGroup("g1");
    fake.failRoute("GET", "/rest/v1/courses", 500);

    runSync();

    EXPECT_EQ(console.linesStartingWith("Error in _pullSubjects: ").size(), 1);
    EXPECT_TRUE(database->groups().selectOneOrNone(Groups::id.equals("g1")));
    // The other kinds came, but the run did not bring everything: it says so.
    EXPECT_FALSE(console.lines().contains("✅ Pull completed successfully"));
    EXPECT_TRUE(console.lines().contains("❌ Error pulling changes: not every kind was pulled: subjects"));
    EXPECT_EQ(sync->status(), SyncStatus::Failed);
}

// Payments need the students' names from a second read. If that read fails, no payment is written
// without a name, and the kind counts as not pulled.
TEST_F(SyncPullTest, PaymentsWhoseNamesCannotBeReadFailThePull)
{
    fake.table("students")
        .insert(QJsonObject { { "id", "s1" }, { "full_name", "منى" }, { "center_id", centerId } });
    fake.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", invoices.invoiceFor("s1", 1, 2026, centerId) },
            { "amount", 100 }, { "paid_at", "2026-01-10T10:00:00Z" } });
    fake.failWhere(
        [](const FakeRequest &request) {
            // Fails just the lookup of students by id, so other reads of the same table still get
            // their answer.
            return request.method == "GET" && request.path == "/rest/v1/students" && request.hasParam("id");
        },
        500);

    runSync();

    EXPECT_EQ(countOf("payments"), 0);
    EXPECT_FALSE(console.lines().contains("✅ Pull completed successfully"));
    EXPECT_TRUE(console.lines().contains("❌ Error pulling changes: not every kind was pulled: payments"));
    EXPECT_EQ(sync->status(), SyncStatus::Failed);
}

// Both cases share one database and one fixture, so whatever a case sets or counts has to be put
// back before the next.
TEST_F(SyncPullTest, AWriteThisMachineRefusesStopsThePullFailsTheRunAndIsToldOnce)
{
    // A roster too big for what the disk has left, so that a full disk shows too.
    fake.registerProcedure("get_students_roster", [](const FakeCall &call) -> FakeReply {
        QJsonArray page;
        if (call.params.value("p_page").toInt() > 1)
            return page;
        // 200 addresses of 2'000 characters make 400'000 characters, far more than the free space
        // inside the existing pages can take.
        for (int i = 0; i < 200; ++i)
            page.append(QJsonObject { { "id", QStringLiteral("s%1").arg(i) }, { "name", "طالب" },
                { "phone", "01000000009" }, { "status", "accepted" },
                { "address", QString(2000, QLatin1Char('x')) } });
        return page;
    });
    addBackendGroup("g1");
    const struct
    {
        const char *name;
        // May hold %1, which the loop replaces with the database's present size in pages.
        QString refusal;
        QString storageLine;
    } cases[] = {
        // What SQLite does with a file it could open for reading only.
        { "a read-only database", "PRAGMA query_only = ON",
            "❌ Sync failed: attempt to write a readonly database (code 8)" },
        // A disk with no room left, for this file alone.
        { "a full disk", "PRAGMA max_page_count = %1", "❌ Sync failed: database or disk is full (code 13)" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Measured inside the loop, right before the limit is set. With the maximum equal to the
        // present size the file cannot grow by a single page.
        const qint64 pages = database->query("PRAGMA page_count").first().at(0).toInteger();
        // Only the page limit has a place for the number, and QString::arg warns when there is
        // none to fill.
        database->query(c.refusal.contains("%1") ? c.refusal.arg(pages) : c.refusal);
        // The storage problem is to be told once in each case, so the status and the console start
        // afresh before the run.
        LocalStorageStatus::reset();
        console.clear();

        runSync();

        EXPECT_EQ(sync->status(), SyncStatus::Failed);
        EXPECT_TRUE(console.lines().contains(c.storageLine)) << console.lines().join('\n').toStdString();
        EXPECT_LE(console.linesStartingWith("Error pulling student ").size(), 1)
            << "the pull stops at the first refusal";
        EXPECT_TRUE(console.linesStartingWith("Error in _pullGroups").isEmpty())
            << "no kind is tried after it";
        // SQLite may roll a transaction back by itself when the disk is full. A COMMIT sent after
        // that would fail with this text and hide the real cause.
        EXPECT_FALSE(console.contains("cannot commit"));
        EXPECT_FALSE(console.lines().contains("✅ Pull completed successfully"));
        EXPECT_FALSE(console.lines().contains("✅ Sync completed successfully"));
        EXPECT_EQ(console.linesStartingWith("❌ [Storage] ").size(), 1);
        // Beyond the console line, the refusal is kept as a problem that the rest of the program
        // can ask for.
        EXPECT_TRUE(LocalStorageStatus::instance().problem().has_value());
        EXPECT_EQ(countOf("students"), 0) << "the roster's transaction was undone";
        // Writing must be allowed again before the next case, or its run would be refused for the
        // first case's reason.
        database->query("PRAGMA query_only = OFF");
    }
}

// The same group has one name on the backend and another here, so the name left at the end tells
// which side won.
TEST_F(SyncPullTest, KeepsALocalChangeTheBackendHasNotTakenYet)
{
    addBackendGroup("g1", QJsonObject { { "group_name", "الاسم على الخادم" } });
    addUnsyncedGroup("g1");
    // The push of the group fails this run, so the pull meets the row still unsynced.
    fake.failWhere(
        [](const FakeRequest &request) {
            // Refusing the push matters: a group that had been sent would be marked as synced, and
            // the pull would no longer have a local change to protect.
            return request.method == "PATCH" && request.path == "/rest/v1/groups";
        },
        400, QJsonObject { { "code", "42501" }, { "message", "not allowed" } });

    runSync();

    const GroupData kept = database->groups().selectOne(Groups::id.equals("g1"));
    // The line counts the group although its local row was left as it was, so it tells what was
    // read and not what was overwritten.
    EXPECT_TRUE(console.lines().contains("✅ Pulled 1 groups."));
    // Still unsynced, so the change remains marked as one the backend has not taken.
    EXPECT_FALSE(kept.isSynced);
    EXPECT_EQ(kept.groupName, "مجموعة g1");
}

// The new user belongs to no centre, and signing in puts that user in place of the fixture's own.
TEST_F(SyncPullTest, WritesNothingWithoutACentre)
{
    fake.createUser("nocentre@center.test", "secret1");
    await(SupabaseClientManager::auth().signInWithPassword("nocentre@center.test", "secret1"));
    // The backend has rows to give, so the empty tables below mean that the pull refused to write
    // and not that it found nothing.
    addBackendGroup("g1");
    addBackendStudent("s1", "منى");

    runSync();

    EXPECT_TRUE(console.lines().contains("❌ Error pulling changes: Center ID not found"));
    EXPECT_EQ(sync->status(), SyncStatus::Failed);
    for (const char *table : { "students", "subjects", "sessions", "groups", "payments" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(countOf(table), 0);
    }
}

// Covers the ways a local membership and the backend's list can disagree: present on one side
// only, ended here but not there, and missing from the list because it is too new.
TEST_F(SyncPullTest, KeepsTheCentresActiveMembershipsAndLeavesTheOnesChangedHere)
{
    addBackendGroup("g1");
    addBackendGroup("g2");
    const QString s1 = addBackendMembership("s1", "g1").value("id").toString();
    const QString s2 = addBackendMembership("s2", "g1").value("id").toString();
    const QString s3 = addBackendMembership("s3", "g2").value("id").toString();
    // Neither this withdrawn row nor the next one, which belongs to centre c2, may be pulled. Of
    // the five rows on the backend three are left, the number the console line at the end gives.
    addBackendMembership("s4", "g1", "withdrawn");
    addBackendMembership("s5", "g1", "active", "c2");
    // s2 was withdrawn here and that has not reached the backend yet.
    database->groupEnrollments().insert(
        GroupEnrollment { s2, "g1", "s2", "2026-01-02T00:00:00", "withdrawn", false, updatedAt });
    // s6 left g1 on another desk; s7 was enrolled here while the pull was reading.
    database->groupEnrollments().insert(
        GroupEnrollment { "gone", "g1", "s6", "2025-12-01T00:00:00", "active", true, updatedAt });
    // Synced and missing from the backend's list, just like the row before it, but stamped with
    // the time of the run. A list may have been read before such a row existed, so its absence
    // there does not count as leaving.
    database->groupEnrollments().insert(
        GroupEnrollment { "fresh", "g1", "s7", "2026-01-15T00:00:00", "active", true, clock->now() });

    runSync();

    QMap<QString, QString> local;
    // Each row becomes one line of text under its id, so a single comparison covers the rows that
    // must be here and those that must not, such as s4 and s5.
    for (const GroupEnrollment &row : database->groupEnrollments().select())
        local.insert(
            row.id, row.groupId + " " + row.studentId + " " + row.status + (row.isSynced ? "" : " unsynced"));
    EXPECT_EQ(local,
        (QMap<QString, QString> { { s1, "g1 s1 active" }, { s2, "g1 s2 withdrawn unsynced" },
            { s3, "g2 s3 active" }, { "gone", "g1 s6 withdrawn" }, { "fresh", "g1 s7 active" } }));
    // The time stamp is the moment of the pull and not one taken from the backend's row.
    EXPECT_EQ(
        database->groupEnrollments().selectOne(GroupEnrollments::id.equals(s1)).updatedAt, clock->now());
    EXPECT_TRUE(console.lines().contains("Pulling 3 group enrollments from server..."));
}

TEST_F(SyncPullTest, ReadsTheMembershipsAPageAtATime)
{
    addBackendGroup("g1");
    QJsonArray rows;
    // The padding gives m0000 to m1000, ids that sort as text in the order of their numbers.
    for (int i = 0; i < 1'001; ++i)
        rows.append(QJsonObject { { "id", QStringLiteral("m%1").arg(i, 4, 10, QLatin1Char('0')) },
            { "student_id", QStringLiteral("s%1").arg(i) }, { "group_id", "g1" }, { "center_id", centerId },
            { "status", "active" }, { "enrollment_date", "2026-01-02" },
            { "created_at", "2026-01-02T09:00:00Z" }, { "updated_at", "2026-01-02T09:00:00Z" } });
    fake.table("student_group_enrollments").setRows(rows);

    runSync();

    EXPECT_EQ(countOf("group_enrollments"), 1'001);
    // The second page is not full, and a third request follows all the same: an empty page ends
    // the reading, not a short one.
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/student_group_enrollments").size(), 3)
        << "two pages, then an empty one";
}

TEST_F(SyncPullTest, AMembershipListThatCannotBeReadLeavesTheLocalOnesAndThePullGoesOn)
{
    addBackendGroup("g1");
    addBackendMembership("s1", "g1");
    // As the backend would never send it: without its time stamps.
    fake.table("student_group_enrollments")
        .insert(QJsonObject { { "student_id", "s2" }, { "group_id", "g1" }, { "center_id", centerId },
            { "status", "active" }, { "enrollment_date", "2026-01-02" } });
    // Absent from the backend's list, so a pull that trusted a list it could not read would mark
    // this membership as withdrawn.
    database->groupEnrollments().insert(
        GroupEnrollment { "kept", "g1", "s9", "2025-12-01T00:00:00", "active", true, updatedAt });

    runSync();

    EXPECT_EQ(console.linesStartingWith("Error in _pullEnrollments: ").size(), 1);
    // The good row for s1 was in the same list and is not here either: one unreadable row keeps
    // the whole list from being written.
    ASSERT_EQ(countOf("group_enrollments"), 1);
    EXPECT_EQ(database->groupEnrollments().selectOne(GroupEnrollments::id.equals("kept")).status, "active");
    EXPECT_TRUE(
        console.lines().contains("❌ Error pulling changes: not every kind was pulled: group enrollments"));
    EXPECT_FALSE(console.lines().contains("✅ Pull completed successfully"));
}

// slot1 is new and comes with a group, while slot2 is known here and comes without one. The first
// must take the backend's group and the second must not lose its own.
TEST_F(SyncPullTest, ASlotKeepsTheGroupItBelongsTo)
{
    addBackendGroup("g1");
    fake.table("schedules")
        .insert(QJsonObject { { "id", "slot1" }, { "center_id", centerId }, { "course_id", "math" },
            { "group_id", "g1" }, { "day_of_week", "thursday" }, { "start_time", "16:00" },
            { "end_time", "17:30" }, { "status", "scheduled" } });
    fake.table("schedules")
        .insert(QJsonObject { { "id", "slot2" }, { "center_id", centerId }, { "course_id", "math" },
            { "day_of_week", "friday" }, { "start_time", "16:00" }, { "end_time", "17:30" },
            { "status", "scheduled" } });
    Session known;
    known.id = "slot2";
    known.centerId = centerId;
    known.groupId = "g-local";
    // Marked as synced, so the group cannot survive merely because the pull spares unsent local
    // changes.
    known.isSynced = true;
    known.updatedAt = updatedAt;
    database->sessions().insert(known);

    runSync();

    EXPECT_EQ(database->sessions().selectOne(Sessions::id.equals("slot1")).groupId, "g1");
    EXPECT_EQ(database->sessions().selectOne(Sessions::id.equals("slot2")).groupId, "g-local")
        << "a slot the backend gives without a group keeps its own";
}
