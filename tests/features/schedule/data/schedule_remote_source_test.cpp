/*
 * Exercises the schedule's remote source directly against the fake backend, without cache, local
 * table or queue behind it. The tests seed rows, await one call, and then look at the returned
 * slots, the stored rows, the requests sent and the group notices recorded by the fixture.
 * Together they fix which problems reach the caller and which are only logged: a failed list read
 * is thrown, while a failed name lookup, notice or overlap query leaves a log line and a usable
 * result.
 */
#include "features/schedule/data/schedule_remote_source.h"

#include "core/supabase/transient_failure.h"
#include "features/schedule/data/schedule_data_fixture.h"

namespace {

// The constructor gives centre c1 one named classroom, one live group and one group marked as
// deleted. Tests add their slots on top, so r1, g1 and g2 are present in each of them.
class ScheduleRemoteSourceTest : public ScheduleDataTest
{
protected:
    ScheduleRemoteSourceTest()
    {
        addBackendCourse("math", "Math");
        fake.table("classrooms")
            .insert(QJsonObject { { "id", "r1" }, { "name", "Hall A" }, { "center_id", centerId } });
        fake.table("groups").insert(
            QJsonObject { { "id", "g1" }, { "group_name", "Group One" }, { "center_id", centerId } });
        fake.table("groups").insert(QJsonObject { { "id", "g2" }, { "group_name", "Gone" },
            { "center_id", centerId }, { "deleted_at", "2026-01-01T00:00:00Z" } });
    }

    // Returns an empty optional when the id is missing. Callers that dereference the result first
    // check the list of ids, or rely on an earlier check of it.
    static std::optional<ScheduleSession> find(const QList<ScheduleSession> &sessions, const QString &id)
    {
        for (const ScheduleSession &s : sessions) {
            if (s.id == id)
                return s;
        }
        return std::nullopt;
    }

    ScheduleRemoteSource remote;
};

} // namespace

TEST_F(ScheduleRemoteSourceTest, ListsTheCentresSlotsWithTheirNamesKeepingCancelledOnes)
{
    // Each slot differs from the fixture's default row in what it tests. Three must be left out:
    // the one whose group is deleted, the one deleted itself, and the one of centre c2. A
    // cancelled slot is still part of the timetable and stays.
    addBackendSlot("in-group", QJsonObject { { "group_id", "g1" }, { "classroom_id", "r1" } });
    addBackendSlot("deleted-group", QJsonObject { { "group_id", "g2" } });
    addBackendSlot("no-group", QJsonObject { { "course_id", "unnamed" } });
    addBackendSlot("cancelled", QJsonObject { { "status", "cancelled" } });
    addBackendSlot("withdrawn", QJsonObject { { "deleted_at", "2026-01-02T00:00:00Z" } });
    addBackendSlot("elsewhere", QJsonObject { { "center_id", "c2" } });

    const QList<ScheduleSession> sessions = await(remote.getSessions());

    EXPECT_EQ(idsOf(sessions), (QStringList { "in-group", "no-group", "cancelled" }));
    const ScheduleSession grouped = *find(sessions, "in-group");
    EXPECT_EQ(grouped.subjectName, "Math");
    EXPECT_EQ(grouped.roomName, "Hall A");
    EXPECT_EQ(grouped.groupName, "Group One");
    EXPECT_EQ(grouped.groupId, "g1");
    // The backend stores the day as a word and the time with seconds. The row's "monday" and
    // "10:00:00" become 2 and "10:00" in the model.
    EXPECT_EQ(grouped.dayOfWeek, 2);
    EXPECT_EQ(grouped.startTime, "10:00");
    const ScheduleSession loose = *find(sessions, "no-group");
    // Missing names come back as empty text, the group's included, so this slot has a group name
    // that is set but empty.
    EXPECT_EQ(loose.groupName, "");
    EXPECT_EQ(loose.subjectName, "") << "a course the lookup does not name";
    EXPECT_EQ(loose.roomName, "");
    EXPECT_EQ(find(sessions, "cancelled")->status, SessionStatus::cancelled);

    // The course names are asked of this centre's courses only.
    const QList<FakeRequest> lookups = fake.requestsTo("GET", "/rest/v1/courses");
    // One lookup serves all the slots; the names are not asked for slot by slot.
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups[0].param("center_id"), "eq.c1");
}

TEST_F(ScheduleRemoteSourceTest, AFailedCourseLookupLeavesTheSubjectNamesEmpty)
{
    addBackendSlot("s1");
    // Only the name lookup fails here. The slots themselves are still worth showing, so the error
    // is logged and the names stay empty.
    fake.failRoute("GET", "/rest/v1/courses", 500);

    const QList<ScheduleSession> sessions = await(remote.getSessions());

    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].subjectName, "");
    EXPECT_EQ(linesStartingWith("⚠️ [ScheduleRemote] Failed to fetch course names: ").size(), 1);

    // Now the list itself cannot be read, and there is nothing to show in its place. The error is
    // logged and passed on, and it must still be recognisable as transient, because the repository
    // treats such failures differently from refusals.
    fake.failRoute("GET", "/rest/v1/schedules", 500);
    const std::exception_ptr failure = failureOf(remote.getSessions());
    EXPECT_TRUE(failure);
    EXPECT_TRUE(isTransientFailure(failure)) << "the kind is kept for the repository";
    EXPECT_EQ(linesStartingWith("❌ [ScheduleRemote] Error: ").size(), 1);
}

TEST_F(ScheduleRemoteSourceTest, AnAddStoresTheSlotUnderItsIdAndGivesItBackWithoutNames)
{
    ScheduleSession grouped = slot("s1");
    grouped.groupId = "g1";
    grouped.groupName = "Group One";
    grouped.gradeLevel = "G";

    // The names sent with the slot do not come back. A caller that wants to show the stored slot
    // has to keep the names it submitted, as the repository's online add is expected to do.
    const ScheduleSession stored = await(remote.addSession(grouped));

    EXPECT_EQ(stored.id, "s1");
    EXPECT_EQ(stored.subjectName, "");
    EXPECT_EQ(stored.roomName, "");
    const QJsonObject row = *fake.table("schedules").find("id", "s1");
    EXPECT_EQ(row.value("center_id"), "c1");
    // The opposite of the conversion done on reading: day 2 of the model is written as "monday".
    EXPECT_EQ(row.value("day_of_week"), "monday");
    EXPECT_EQ(row.value("group_id"), "g1");
    EXPECT_EQ(row.value("grade_level"), "G");
    EXPECT_EQ(row.value("classroom_id"), "R");
}

TEST_F(ScheduleRemoteSourceTest, UpdatesAndDeletesTouchOnlyTheCentresRowAndTellTheGroup)
{
    addBackendSlot("s1", QJsonObject { { "group_id", "g1" } });
    addBackendSlot("loose");
    // This row has no start_time on purpose. If an update from centre c1 reached it, the column
    // would appear, and the check further down would see it.
    fake.table("schedules")
        .insert(QJsonObject { { "id", "theirs" }, { "center_id", "c2" }, { "status", "scheduled" } });

    ScheduleSession moved = slot("s1", "12:00", "13:00");
    moved.groupId = "g1";
    await(remote.updateSession(moved));
    EXPECT_EQ(fake.table("schedules").find("id", "s1")->value("start_time"), "12:00");
    ASSERT_EQ(notices.size(), 1);
    // The whole parameter object is compared, so an extra or renamed parameter of the procedure
    // call fails the test too.
    EXPECT_EQ(notices[0],
        (QJsonObject { { "p_group_id", "g1" }, { "p_title", "📅 تحديث في موعد الحصة" },
            { "p_body", "تم تحديث موعد الحصة. يرجى التحقق من الجدول." }, { "p_type", "schedule" },
            { "p_center_id", "c1" } }));

    await(remote.updateSession(slot("loose", "08:00", "09:00")));
    EXPECT_EQ(notices.size(), 1) << "no notice for a slot without a group";

    // Another centre's row of the same id is not this user's to change or delete.
    await(remote.updateSession(slot("theirs", "08:00", "09:00")));
    // Neither call on the foreign row is expected to throw. A write that matches no row of the
    // user's centre ends quietly.
    await(remote.deleteSession("theirs"));
    EXPECT_EQ(fake.table("schedules").find("id", "theirs")->value("center_id"), "c2");
    EXPECT_FALSE(fake.table("schedules").find("id", "theirs")->contains("start_time"));

    await(remote.deleteSession("s1"));
    EXPECT_FALSE(fake.table("schedules").find("id", "s1"));
    // Two notices in all, one for the update of s1 and one for its delete. The calls on "loose"
    // and "theirs" added none.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1].value("p_title"), "🚨 حصة ملغاة");
    // deleteSession is given only an id, yet the notice goes to a group and names the subject.
    // Those details have to be obtained from the stored slot, which is gone once the delete is
    // done.
    EXPECT_EQ(notices[1].value("p_body"), "تم إلغاء حصة Math من جانب الأستاذ.");
    EXPECT_EQ(notices[1].value("p_center_id"), "c1");
}

TEST_F(ScheduleRemoteSourceTest, AFailingNoticeFailsNeitherTheUpdateNorTheDelete)
{
    addBackendSlot("s1", QJsonObject { { "group_id", "g1" } });
    // Only the notice procedure fails; writes to the schedules table still work. The notice is a
    // side effect of a change that has already been made, so its failure is logged under a
    // separate line for each operation and not thrown.
    fake.failRoute("POST", "/rest/v1/rpc/notify_group_schedule_change", 500);
    ScheduleSession moved = slot("s1", "12:00", "13:00");
    moved.groupId = "g1";

    await(remote.updateSession(moved));
    await(remote.deleteSession("s1"));

    EXPECT_FALSE(fake.table("schedules").find("id", "s1"));
    EXPECT_EQ(linesStartingWith("⚠️ [ScheduleRemote] Update Notification failed: ").size(), 1);
    EXPECT_EQ(linesStartingWith("⚠️ [ScheduleRemote] Delete Notification failed: ").size(), 1);
}

TEST_F(ScheduleRemoteSourceTest, TheOverlapQueryKeepsStrictOverlapsOfActiveSlotsOnThatDay)
{
    // Apart from "eleven", the rows keep the default 10:00-11:00, so each would overlap the
    // queries below if its status, day or centre did not rule it out.
    addBackendSlot("eleven", QJsonObject { { "start_time", "11:00" }, { "end_time", "12:00" } });
    addBackendSlot("cancelled", QJsonObject { { "status", "cancelled" } });
    addBackendSlot("tuesday", QJsonObject { { "day_of_week", "tuesday" } });
    addBackendSlot("elsewhere", QJsonObject { { "center_id", "c2" } });

    // "eleven" starts at 11:00, exactly where this query ends, and touching is not overlapping.
    // Moving the end to 11:30 in the next query makes the two share 11:00-11:30.
    EXPECT_EQ(idsOf(await(remote.checkScheduleConflict(2, "10:00", "11:00"))), QStringList {});
    EXPECT_EQ(idsOf(await(remote.checkScheduleConflict(2, "10:00", "11:30"))), (QStringList { "eleven" }));
    EXPECT_EQ(idsOf(await(remote.checkScheduleConflict(3, "10:00", "11:30"))), (QStringList { "tuesday" }));

    // An unreadable time and a failing backend give [] with the same line.
    EXPECT_TRUE(await(remote.checkScheduleConflict(2, "ten", "11:30")).isEmpty());
    fake.failRoute("GET", "/rest/v1/schedules", 500);
    EXPECT_TRUE(await(remote.checkScheduleConflict(2, "10:00", "11:30")).isEmpty());
    EXPECT_EQ(linesStartingWith("⚠️ [checkScheduleConflict] Error: ").size(), 2);
}

TEST_F(ScheduleRemoteSourceTest, ListsTheCentresClassroomsByNameDescendingNamelessLast)
{
    // Rows go in as r3, r0, r2 after the constructor's r1, an order that matches neither direction
    // of the names. "Hall Z" would come first if the centre were not filtered.
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "r3" }, { "name", "Hall C" }, { "center_id", centerId } });
    fake.table("classrooms").insert(QJsonObject { { "id", "r0" }, { "center_id", centerId } });
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "r2" }, { "name", "Hall B" }, { "center_id", centerId } });
    fake.table("classrooms")
        .insert(QJsonObject { { "id", "x" }, { "name", "Hall Z" }, { "center_id", "c2" } });

    QStringList ids;
    for (const Room &room : await(remote.getRooms()))
        ids.append(room.id);
    EXPECT_EQ(ids, (QStringList { "r3", "r2", "r1", "r0" }));
}

TEST_F(ScheduleRemoteSourceTest, WithoutACentreNothingIsAskedOfTheBackend)
{
    await(SupabaseClientManager::auth().signOut());
    // A centre saved as the empty text is no centre either.
    selectCenter("");
    // Cleared after signing out, so that requests made by the sign-out itself are not counted
    // against the calls below.
    fake.clearRequests();

    // The wording of the error depends on the operation: reading and adding slots use the Arabic
    // text, the other calls that fail use the English one. Code that compares this text has to
    // know both.
    EXPECT_EQ(textOf(failureOf(remote.getSessions())), "Center ID غير موجود");
    EXPECT_EQ(textOf(failureOf(remote.addSession(slot("s1")))), "Center ID غير موجود");
    EXPECT_EQ(textOf(failureOf(remote.updateSession(slot("s1")))), "Center ID not found");
    EXPECT_EQ(textOf(failureOf(remote.deleteSession("s1"))), "Center ID not found");
    EXPECT_EQ(textOf(failureOf(remote.getRooms())), "Center ID not found");
    // The overlap query keeps its habit of not throwing, even here, and answers with an empty
    // list.
    EXPECT_TRUE(await(remote.checkScheduleConflict(2, "10:00", "11:00")).isEmpty());
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1/").isEmpty());
    // A missing centre is reported through the thrown error alone and is not logged as a backend
    // error.
    EXPECT_TRUE(linesStartingWith("❌").isEmpty());
}
