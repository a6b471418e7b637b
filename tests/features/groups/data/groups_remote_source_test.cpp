/*
 * Checks how the groups' remote source turns groups and weekly slots into backend rows and back,
 * calling it directly without the repository or its local rows. A group and its slots live in two
 * tables and are written by separate requests, so several tests refuse the second write and check
 * that the first is undone. The others cover the limits on what can be reached: the current
 * centre, groups not marked as deleted, and the signed-in user. Where a test signs out, the order
 * of signing out, setting the saved centre and clearing the records decides which check is met.
 */
#include "features/groups/data/groups_remote_source.h"

#include "core/error/record_not_found_exception.h"
#include "features/groups/data/groups_data_fixture.h"

namespace {

class GroupsRemoteSourceTest : public GroupsDataTest
{
protected:
    // Returns the day names as stored, in row order, so the translation from day numbers can be
    // checked without reading the group back.
    QStringList slotDays(const QString &groupId)
    {
        QStringList days;
        for (const QJsonObject &row : rowsOf("schedules", "group_id", groupId))
            days.append(row.value("day_of_week").toString());
        return days;
    }

    // Inserts a raw row past the remote source, so the day can be a name, a number or null, forms
    // that addGroup would not write.
    void addBackendSlot(
        const QString &groupId, const QJsonValue &day, const QString &start, QJsonObject fields = {})
    {
        QJsonObject row { { "group_id", groupId }, { "course_id", "math" }, { "day_of_week", day },
            { "start_time", start }, { "end_time", "23:00" }, { "center_id", centerId },
            { "status", "scheduled" } };
        // Applied last, so a given field replaces the default of the same name, as with center_id
        // "c2" or status "cancelled".
        for (auto it = fields.begin(); it != fields.end(); ++it)
            row.insert(it.key(), it.value());
        fake.table("schedules").insert(row);
    }

    GroupsRemoteSource remote;
};

} // namespace

TEST_F(GroupsRemoteSourceTest, AddsTheGroupAndAllItsSlotsInOneRequestWithTheBackendsDayNames)
{
    // Days count from Saturday as 0, so 6 is Friday. 7 and -1 are outside the week and both become
    // Saturday; wrapping around would have turned -1 into Friday.
    const Group added = await(remote.addGroup(newGroup("g1", "الأولى",
        { slot(6, "16:00", "17:30"), slot(7, "10:00", "11:00", "r1"), slot(-1, "12:00", "13:00") })));

    EXPECT_EQ(added.id, "g1");
    EXPECT_EQ(added.courseName, "رياضيات");
    // The slots are stored but not handed back, so a caller who needs them must read the group
    // again.
    EXPECT_TRUE(added.sessions.isEmpty());
    EXPECT_EQ(slotDays("g1"), (QStringList { "friday", "saturday", "saturday" }));
    // One request for three slots means that they are accepted or refused together.
    EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/schedules").size(), 1);
    const QList<QJsonObject> slotRows = rowsOf("schedules", "group_id", "g1");
    ASSERT_EQ(slotRows.size(), 3);
    EXPECT_TRUE(slotRows[0].value("classroom_id").isNull()) << "a slot without a room";
    EXPECT_EQ(slotRows[1].value("classroom_id"), "r1");
    for (const QJsonObject &row : slotRows) {
        EXPECT_EQ(row.value("center_id"), centerId);
        EXPECT_EQ(row.value("grade_level"), "الصف الأول الثانوي");
        EXPECT_EQ(row.value("status"), "scheduled");
    }
    const QJsonObject group = *fake.table("groups").find("id", "g1");
    EXPECT_EQ(group.value("center_id"), centerId);
    EXPECT_FALSE(group.contains("course_name")) << "display-only keys stay out of the row";
}

TEST_F(GroupsRemoteSourceTest, KeepsTheGroupsOwnTeacherAndFillsOnlyAnEmptyOneWithTheUsers)
{
    fake.table("teachers").insert(QJsonObject { { "id", "t-anna" } });
    Group withTeacher = newGroup("g1", "الأولى", { slot(0, "16:00", "17:00") });
    withTeacher.teacherId = "t-anna";
    await(remote.addGroup(withTeacher));
    // This group has no teacher of its own, so the teacher record of the signed-in user, t-owner,
    // is filled in on the group and on its slots alike.
    await(remote.addGroup(newGroup("g2", "الثانية", { slot(1, "16:00", "17:00") })));

    EXPECT_EQ(fake.table("groups").find("id", "g1")->value("teacher_id"), "t-anna");
    EXPECT_EQ(rowsOf("schedules", "group_id", "g1").first().value("teacher_id"), "t-anna");
    EXPECT_EQ(fake.table("groups").find("id", "g2")->value("teacher_id"), "t-owner");
    EXPECT_EQ(rowsOf("schedules", "group_id", "g2").first().value("teacher_id"), "t-owner");

    // The owner edits the group: its teacher stays.
    withTeacher.groupName = "الأولى (معدلة)";
    await(remote.updateGroup(withTeacher));
    EXPECT_EQ(fake.table("groups").find("id", "g1")->value("teacher_id"), "t-anna");
    EXPECT_EQ(rowsOf("schedules", "group_id", "g1").first().value("teacher_id"), "t-anna");
}

TEST_F(GroupsRemoteSourceTest, ASlotTheBackendRefusesLeavesNoGroupAndNoSlot)
{
    // Without this the fake would accept the room "gone" and nothing would fail. Room r1 exists,
    // so only the second slot is at fault.
    fake.setEnforceForeignKeys(true);
    fake.table("classrooms").insert(QJsonObject { { "id", "r1" }, { "name", "قاعة 1" } });

    const QString failure = failureOf(remote.addGroup(
        newGroup("g1", "الأولى", { slot(0, "16:00", "17:00", "r1"), slot(2, "16:00", "17:00", "gone") })));

    // 23503 is PostgreSQL's code for a foreign key violation. The caller gets the original error,
    // not one from the clean-up.
    EXPECT_TRUE(failure.contains("23503")) << failure.toStdString();
    // The group is written before its slots, so it has to be deleted again when they are refused;
    // otherwise a group without a timetable would remain.
    EXPECT_FALSE(fake.table("groups").find("id", "g1"));
    EXPECT_EQ(fake.table("schedules").count(), 0);
    EXPECT_TRUE(console.contains("🔄 [GroupsRemote] Group rolled back successfully"));
}

TEST_F(GroupsRemoteSourceTest, ReadsAGroupWithItsSlotsInWeekOrderEachWithItsOwnStatus)
{
    fake.table("classrooms").insert(QJsonObject { { "id", "r1" }, { "name", "قاعة 1" } });
    addBackendGroup("g1");
    // The rows are added out of order and with mixed forms of the day: a capitalised name,
    // numbers, an unknown name and null. The last two fall back to day 0.
    addBackendSlot("g1", "Friday", "09:00");
    addBackendSlot("g1", 3, "16:00", { { "status", "cancelled" }, { "classroom_id", "r1" } });
    addBackendSlot("g1", 3, "9:30");
    addBackendSlot("g1", "someday", "10:00");
    addBackendSlot("g1", QJsonValue::Null, "08:00");
    // Another centre's slot on the same group. If it were read, "0 08:00" would appear twice
    // below.
    addBackendSlot("g1", 0, "08:00", { { "center_id", "c2" } });
    addBackendSlot("other", 1, "08:00");

    const Group group = await(remote.getGroup("g1"));

    EXPECT_EQ(group.courseName, "رياضيات");
    QStringList seen;
    for (const ScheduleSession &s : group.sessions)
        seen.append(QStringLiteral("%1 %2 %3").arg(s.dayOfWeek).arg(s.startTime, enumName(s.status)));
    // Sorted by day, then by time of day and not by text: compared as text, "9:30" would come
    // after "16:00". The text itself is returned as stored, without a leading zero.
    EXPECT_EQ(seen,
        (QStringList { "0 08:00 scheduled", "0 10:00 scheduled", "3 9:30 scheduled", "3 16:00 cancelled",
            "6 09:00 scheduled" }));
    const ScheduleSession &cancelled = group.sessions[3];
    EXPECT_EQ(cancelled.roomName, "قاعة 1");
    EXPECT_EQ(cancelled.subjectName, "رياضيات");
    EXPECT_EQ(cancelled.groupName, "مجموعة g1");
}

TEST_F(GroupsRemoteSourceTest, AGroupThisCentreDoesNotHaveIsNotFound)
{
    addBackendGroup("deleted", { { "deleted_at", "2026-01-10T10:00:00Z" } });
    addBackendGroup("foreign", {}, "c2");
    for (const char *id : { "deleted", "foreign", "missing" }) {
        SCOPED_TRACE(id);
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type escapes and fails the test.
        try {
            await(remote.getGroup(id));
            ADD_FAILURE() << "no failure";
        } catch (const RecordNotFoundException &error) {
            EXPECT_STREQ(error.what(), "المجموعة غير موجودة على السيرفر");
        }
    }

    // Nor can it be changed from here.
    addBackendSlot("foreign", 1, "08:00", { { "center_id", "c2" } });
    Group foreign = newGroup("foreign", "مغيرة", { slot(2, "10:00", "11:00") });
    // The refusal must come before the old slots are removed, which is why the slot count is
    // checked afterwards along with the name.
    EXPECT_THROW(await(remote.updateGroup(foreign)), RecordNotFoundException);
    EXPECT_EQ(fake.table("groups").find("id", "foreign")->value("group_name"), "مجموعة foreign");
    EXPECT_EQ(rowsOf("schedules", "group_id", "foreign").size(), 1);
}

TEST_F(GroupsRemoteSourceTest, ListsTheCentresLiveGroupsNewestFirstWithTheGivenFilters)
{
    addBackendGroup("old", { { "grade_level", "1ث" }, { "created_at", "2025-12-01T10:00:00Z" } });
    addBackendGroup(
        "new", { { "grade_level", "2ث" }, { "created_at", "2026-01-05T10:00:00Z" }, { "status", "full" } });
    addBackendGroup("deleted", { { "deleted_at", "2026-01-10T10:00:00Z" } });
    addBackendGroup("foreign", {}, "c2");

    const auto idsOf = [](const QList<Group> &groups) {
        QStringList ids;
        for (const Group &g : groups)
            ids.append(g.id);
        return ids;
    };
    const QList<Group> all = await(remote.getGroups());
    // Neither the deleted nor the foreign group appears, and the later creation time comes first.
    EXPECT_EQ(idsOf(all), (QStringList { "new", "old" }));
    EXPECT_EQ(all[0].courseName, "رياضيات");
    EXPECT_EQ(idsOf(await(remote.getGroups({ .gradeLevel = "1ث" }))), (QStringList { "old" }));
    EXPECT_EQ(idsOf(await(remote.getGroups({ .status = GroupStatus::full }))), (QStringList { "new" }));
    // A filter that matches nothing gives an empty list, not a failure.
    EXPECT_TRUE(await(remote.getGroups({ .courseId = "physics" })).isEmpty());
}

TEST_F(GroupsRemoteSourceTest, GroupsCarryTheirTeachersNameFromTheEmbeddedUser)
{
    fake.table("users").insert(QJsonObject { { "id", "u-ahmed" }, { "full_name", "Ahmed Samir" } });
    // The name is two steps away: the group names the teacher, the teacher the user, and the user
    // holds full_name. The teacher t-nouser breaks that chain, and its group is still listed,
    // without a name.
    fake.table("teachers").insert(QJsonObject { { "id", "t-ahmed" }, { "user_id", "u-ahmed" } });
    fake.table("teachers").insert(QJsonObject { { "id", "t-nouser" } });
    addBackendGroup("taught", { { "teacher_id", "t-ahmed" } });
    addBackendGroup("named", { { "teacher_id", "t-ahmed" }, { "teacher_name", "Mr. Ahmed" } });
    addBackendGroup("nouser", { { "teacher_id", "t-nouser" } });
    addBackendGroup("none");

    QMap<QString, std::optional<QString>> names;
    for (const Group &group : await(remote.getGroups()))
        names.insert(group.id, group.teacherName);
    EXPECT_EQ(names.value("taught"), "Ahmed Samir");
    EXPECT_EQ(names.value("named"), "Mr. Ahmed") << "a name the row carries itself is kept";
    EXPECT_EQ(names.value("nouser"), std::nullopt);
    EXPECT_EQ(names.value("none"), std::nullopt);
    EXPECT_EQ(await(remote.getGroup("taught")).teacherName, "Ahmed Samir");
}

TEST_F(GroupsRemoteSourceTest, AnUpdateReplacesTheSlotsAndPutsThemBackWhenTheNewOnesAreRefused)
{
    await(
        remote.addGroup(newGroup("g1", "الأولى", { slot(0, "16:00", "17:00"), slot(2, "16:00", "17:00") })));
    // Taken whole, so the later comparison covers ids and all other columns, not only the days.
    const QList<QJsonObject> before = rowsOf("schedules", "group_id", "g1");

    // Fails one request only. The slots can then be put back through the same route, and the next
    // update can succeed.
    fake.failRoute(
        "POST", "/rest/v1/schedules", 400, QJsonObject { { "code", "23514" }, { "message", "bad slot" } }, 1);
    EXPECT_THROW(
        await(remote.updateGroup(newGroup("g1", "الأولى", { slot(4, "18:00", "19:00") }))), BackendException);
    EXPECT_EQ(rowsOf("schedules", "group_id", "g1"), before) << "the old slotRows, ids and all";

    await(remote.updateGroup(newGroup("g1", "الأولى", { slot(4, "18:00", "19:00") })));
    EXPECT_EQ(slotDays("g1"), (QStringList { "wednesday" }));

    // The group passed in has no slots. With SlotWrite::keep that leaves the stored ones alone,
    // while the default mode, used at the end of this test, takes the empty list as the new
    // timetable.
    await(remote.updateGroup(newGroup("g1", "الأولى المسائية"), SlotWrite::keep));
    EXPECT_EQ(slotDays("g1"), (QStringList { "wednesday" })) << "a save that keeps the slotRows";
    EXPECT_EQ(fake.table("groups").find("id", "g1")->value("group_name"), "الأولى المسائية");

    await(remote.updateGroup(newGroup("g1", "الأولى")));
    EXPECT_TRUE(rowsOf("schedules", "group_id", "g1").isEmpty()) << "an empty slot list leaves none";
}

TEST_F(GroupsRemoteSourceTest, DeletesThroughSafeDeleteGroupAsTheSignedInUser)
{
    addBackendGroup("g1");
    await(remote.deleteGroup("g1"));
    ASSERT_EQ(deleteCalls.size(), 1);
    // The user's id is sent along, which is why deleting needs a signed-in user as well as a
    // centre.
    EXPECT_EQ(deleteCalls[0],
        (QJsonObject { { "p_group_id", "g1" }, { "p_center_id", centerId }, { "p_deleted_by", ownerId } }));
    EXPECT_THROW(await(remote.getGroup("g1")), RecordNotFoundException);

    // The saved centre lets the centre check pass after signing out, so the call gets as far as
    // the check for a user.
    KeyValueStore::instance().setString("selected_center_id", centerId);
    await(SupabaseClientManager::auth().signOut());
    EXPECT_EQ(failureOf(remote.deleteGroup("g1")), "User not authenticated");
    EXPECT_TRUE(console.contains("❌ [GroupsRemote] Error: User not authenticated"));
}

TEST_F(GroupsRemoteSourceTest, WithoutACentreNothingReachesTheBackend)
{
    await(SupabaseClientManager::auth().signOut());
    // An empty saved centre names none.
    KeyValueStore::instance().setString("selected_center_id", "");
    // Cleared after signing out, so that only the calls below can leave requests or log lines.
    fake.clearRequests();
    console.clear();

    EXPECT_EQ(failureOf(remote.getGroups()), "Center ID غير موجود");
    EXPECT_TRUE(console.lines().isEmpty()) << "the centre check of a list read is not logged";
    EXPECT_EQ(failureOf(remote.addGroup(newGroup("g1", "الأولى"))), "Center ID غير موجود");
    EXPECT_EQ(failureOf(remote.updateGroup(newGroup("g1", "الأولى"))), "Center ID غير موجود");
    EXPECT_EQ(failureOf(remote.deleteGroup("g1")), "Center ID غير موجود");
    // Enrolling reports the missing centre with a text of its own, unlike the four calls above.
    EXPECT_EQ(failureOf(remote.enrollStudentInGroup("g1", "s1")), "Center ID not found");
    // The centre is checked before anything is sent, so even the writes leave no request behind.
    EXPECT_TRUE(fake.requestsTo("", "/rest/v1").isEmpty());
}
