/*
 * Pins down how groups, their weekly slots and student enrollments are read from and written to
 * JSON, how they compare, and how a schedule is worded in Arabic. Small helpers build a populated
 * group and single slots, which the tests serialize, read back and compare. Group equality leaves
 * out the teacher, so the round trip checks those fields separately. The test of default
 * timestamps pins the clock first, and the test of written calendar dates pins the time zone.
 */
#include "shared/models/group_models.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "platform/clock.h"
#include "shared/models/model_test_support.h"
#include "support/scoped_time_zone.h"

namespace {

// The day number doubles as the id, so slots on different days differ in both. The fixed 23:00 end
// never appears in the expected schedule texts, which print just the start of a slot.
ScheduleSession slot(qint64 day, const char *start)
{
    return ScheduleSession { .id = QString::number(day),
        .subjectId = "c1",
        .subjectName = "S",
        .dayOfWeek = day,
        .startTime = start,
        .endTime = "23:00" };
}

// Leaves the slots empty and gives status, isActive, groupType and paymentMethod values unlike the
// defaults of fromJson, so a key lost in a round trip shows up as a difference. The 5 ms in
// updatedAt make the trip prove that milliseconds survive.
Group fullGroup()
{
    return Group {
        .id = "g1",
        .centerId = "ce1",
        .courseId = "c1",
        .teacherId = "t1",
        .groupName = "مجموعة أ",
        .groupCode = "GA",
        .gradeLevel = "الصف الأول الثانوي",
        .description = "مراجعة",
        .locationName = "القاعة الكبرى",
        .maxStudents = 20,
        .currentStudents = 12,
        .dayOfWeek = 2,
        .startTime = "14:00",
        .endTime = "15:30",
        .monthlyFee = 250.5,
        .status = GroupStatus::full,
        .isActive = false,
        .groupType = "private",
        .paymentMethod = "per_session",
        .courseName = "فيزياء",
        .teacherName = "أ. أحمد",
        .scheduledSessions = 8,
        .createdAt = QDateTime(QDate(2025, 1, 2), QTime(8, 0)),
        .updatedAt = QDateTime(QDate(2025, 2, 3), QTime(9, 30, 15, 5)),
    };
}

} // namespace

TEST(GroupFromJson, FillsAMinimalMapWithTheDefaults)
{
    // The row has no timestamps, so both fall back to the current time; comparing them with
    // clockStart works only under the test clock.
    ScopedTestClock clock(clockStart);
    const Group g = Group::fromJson(row(R"({"id": "g1", "group_name": "A", "max_students": 12.7})"));
    EXPECT_EQ(g.groupType, "group");
    EXPECT_EQ(g.paymentMethod, "monthly");
    EXPECT_TRUE(g.isActive);
    EXPECT_EQ(g.status, GroupStatus::active);
    EXPECT_TRUE(g.sessions.isEmpty());
    // The fraction is cut off, not rounded: 12.7 gives 12, not 13.
    EXPECT_EQ(g.maxStudents, 12);
    EXPECT_EQ(g.currentStudents, 0);
    EXPECT_EQ(g.createdAt, clockStart);
    EXPECT_EQ(g.updatedAt, clockStart);
    EXPECT_FALSE(g.dayOfWeek || g.startTime || g.monthlyFee || g.teacherId || g.scheduledSessions);

    // An unreadable creation date also becomes the current time instead of throwing.
    EXPECT_EQ(Group::fromJson(row(R"({"created_at": "last week"})")).createdAt, clockStart);
    EXPECT_EQ(Group::fromJson(row(R"({"group_code": 42})")).groupCode, QString("42"));
}

TEST(GroupFromJson, ReadsTheStatusExactly)
{
    // Names match by exact case, so "Full" is as unknown as "closed", and an unknown name falls
    // back to active instead of failing.
    const struct
    {
        const char *json;
        GroupStatus status;
    } cases[] = {
        { R"({"status": "full"})", GroupStatus::full },
        { R"({"status": "suspended"})", GroupStatus::suspended },
        { R"({"status": "archived"})", GroupStatus::archived },
        { R"({"status": "Full"})", GroupStatus::active },
        { R"({"status": "closed"})", GroupStatus::active },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Group::fromJson(row(c.json)).status, c.status);
    }
}

TEST(GroupFromJson, FailsOnValuesOfAnotherKind)
{
    // Numbers and booleans sent as text are refused, not converted. The last three rows go down
    // one level at a time: sessions that is no list, an entry that is no object, and a slot whose
    // id is a number.
    for (const char *json : { R"({"max_students": "12"})", R"({"day_of_week": "2"})",
             R"({"monthly_fee": "200"})", R"({"is_active": "true"})", R"({"scheduled_sessions": true})",
             R"({"sessions": "none"})", R"({"sessions": [1]})", R"({"sessions": [{"id": 5}]})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(Group::fromJson(row(json)), JsonReadError);
    }
}

TEST(GroupFromJson, ReadsSlotMapsUnderSessions)
{
    const Group g = Group::fromJson(row(
        R"({"sessions": [{"id": "s1", "day_of_week": 0, "start_time": "16:00"}, {"id": "s2", "day_of_week": 3}]})"));
    // The assertion ends the test on a wrong size, because at() below needs a valid index.
    ASSERT_EQ(g.sessions.size(), 2);
    EXPECT_EQ(g.sessions.at(0).startTime, "16:00");
    EXPECT_EQ(g.sessions.at(1).dayOfWeek, 3);
}

TEST(GroupToJson, WritesTheTwentyFourKeysWithoutSlots)
{
    Group g = fullGroup();
    // The slot is there to show that toJson drops it: it has no key in the list below and is gone
    // after reading back.
    g.sessions = { slot(0, "16:00") };
    const JsonFields written = g.toJson();
    // The lists are compared in order, so moving a key in toJson fails here just as adding or
    // losing one does.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "center_id", "course_id", "teacher_id", "group_name", "group_code",
            "grade_level", "description", "location_name", "max_students", "current_students", "day_of_week",
            "start_time", "end_time", "monthly_fee", "status", "is_active", "group_type", "payment_method",
            "created_at", "updated_at", "course_name", "teacher_name", "scheduled_sessions" }));
    EXPECT_EQ(written.value("status").toString(), "full");

    const Group back = Group::fromJson(written);
    EXPECT_TRUE(back.sessions.isEmpty());
    // Copying with an empty slot list gives the part of the group that the trip should preserve.
    EXPECT_EQ(back, g.copyWith({}));
    // Equality skips the teacher, so a lost id or name would pass the check above unnoticed.
    EXPECT_EQ(back.teacherId, g.teacherId);
    EXPECT_EQ(back.teacherName, g.teacherName);

    // Optional fields left unset must come back unset, not as 0 or empty text.
    const Group bare { .id = "g2", .createdAt = g.createdAt, .updatedAt = g.updatedAt };
    const Group bareBack = Group::fromJson(bare.toJson());
    EXPECT_EQ(bareBack, bare);
    EXPECT_FALSE(
        bareBack.monthlyFee || bareBack.dayOfWeek || bareBack.scheduledSessions || bareBack.teacherId);
}

TEST(GroupEquality, IgnoresTheTeacherButComparesEverythingElse)
{
    const Group g = fullGroup();
    Group other = g;
    other.teacherId = "t2";
    other.teacherName = "غيره";
    EXPECT_EQ(other, g);
    // Equal values must hash alike, so the teacher has to stay out of qHash as well.
    EXPECT_EQ(qHash(other), qHash(g));

    other = g.copyWith({ slot(0, "16:00") });
    EXPECT_NE(other, g);
    // Starting again from g makes the next check depend on one changed field alone.
    other = g;
    other.locationName.reset();
    EXPECT_NE(other, g);
    other = g;
    other.updatedAt = other.updatedAt.addMSecs(1);
    EXPECT_NE(other, g);
}

TEST(GroupTexts, NameDaysAndTimesFromSlotsOrTheGroupItself)
{
    // Days count from Saturday as 0, so 3 is Tuesday. Day names are joined by an ampersand, whole
    // slots by a bar.
    const Group slotted = Group {}.copyWith({ slot(0, "16:00"), slot(3, "09:30") });
    EXPECT_EQ(slotted.dayName(), "السبت & الثلاثاء");
    EXPECT_EQ(slotted.scheduleText(), "السبت 4:00 م | الثلاثاء 9:30 ص");
    // A day outside the week keeps its time and is merely named Unknown.
    EXPECT_EQ(Group {}.copyWith({ slot(9, "10:00") }).scheduleText(), "Unknown 10:00 ص");

    // With no slots, the group's own day and times are used. A missing end time replaces the whole
    // schedule text by the "not set" wording although the day name still shows, whereas day 9
    // keeps its times and is named Unknown.
    const struct
    {
        const char *name;
        std::optional<qint64> day;
        std::optional<QString> start, end;
        const char *dayName, *schedule;
    } cases[] = {
        { "day with times", 2, "14:00", "15:30", "الإثنين", "الإثنين 2:00 م - 3:30 م" },
        { "no end time", 2, "14:00", std::nullopt, "الإثنين", "غير محدد" },
        { "no day", std::nullopt, "14:00", "15:30", "غير محدد", "غير محدد" },
        { "day out of range", 9, "14:00", "15:30", "Unknown", "Unknown 2:00 م - 3:30 م" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Group g { .dayOfWeek = c.day, .startTime = c.start, .endTime = c.end };
        EXPECT_EQ(g.dayName(), QString::fromUtf8(c.dayName));
        EXPECT_EQ(g.scheduleText(), QString::fromUtf8(c.schedule));
    }
}

TEST(GroupTexts, FormatTimesOnATwelveHourClockWithArabicMarkers)
{
    // Hour 0 shows as 12 in the morning and hour 12 as 12 in the afternoon; later hours lose 12,
    // so 13:30:00 gives 1:30 with the seconds dropped. A one-digit minute is padded, turning 23:7
    // into 11:07. Text that is no time, such as 1a:30, comes back unchanged, and an empty or
    // missing time gives empty text.
    const struct
    {
        std::optional<QString> time;
        const char *text;
    } cases[] = {
        { "08:05", "8:05 ص" },
        { "13:30:00", "1:30 م" },
        { "00:15", "12:15 ص" },
        { "12:00", "12:00 م" },
        { "23:7", "11:07 م" },
        { "", "" },
        { std::nullopt, "" },
        { "noon", "noon" },
        { "1a:30", "1a:30" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Group::formatTime(c.time), QString::fromUtf8(c.text));
    }
}

TEST(StudentGroupEnrollmentFromJson, ReadsARowAndFailsOnMissingOrBadRequiredFields)
{
    // This row must stay valid: the cases further down copy it and spoil one key, so a throw can
    // be blamed on that key.
    const QJsonObject valid = row(R"({"id": "e1", "student_id": "s1", "group_id": "g1", "center_id": "ce1",
        "enrollment_date": "2025-03-04", "withdrawal_date": null, "status": "transferred",
        "transferred_to_group_id": "g2", "transfer_date": "2025-04-01T00:00:00+02:00", "student_name": "منى",
        "created_at": "2025-03-04T18:30:00.123456+00:00", "updated_at": "2025-03-05T08:00:00Z"})");
    const StudentGroupEnrollment e = StudentGroupEnrollment::fromJson(valid);
    EXPECT_EQ(e.id, "e1");
    // A bare date is read as midnight in local time.
    EXPECT_EQ(e.enrollmentDate, QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_FALSE(e.withdrawalDate.has_value());
    EXPECT_EQ(e.status, EnrollmentStatus::transferred);
    EXPECT_EQ(e.transferredToGroupId, QString("g2"));
    // Midnight at +02:00 is 22:00 UTC on the day before, so 1 April becomes 31 March.
    EXPECT_EQ(e.transferDate, QDateTime(QDate(2025, 3, 31), QTime(22, 0), Qt::UTC));
    EXPECT_EQ(e.studentName, QString("منى"));
    EXPECT_FALSE(e.groupName.has_value());

    QJsonObject paused = valid;
    // An unknown status word and a missing status both read as active, but a status of another
    // kind, the number 1 below, throws.
    paused["status"] = "paused";
    EXPECT_EQ(StudentGroupEnrollment::fromJson(paused).status, EnrollmentStatus::active);
    paused.remove("status");
    EXPECT_EQ(StudentGroupEnrollment::fromJson(paused).status, EnrollmentStatus::active);

    // Unlike a group, an enrollment never replaces a bad timestamp by the current time. Required
    // keys may be neither absent nor null, a date must not be day-first or a number, and even the
    // optional withdrawal date throws when its text is unreadable.
    const struct
    {
        const char *key;
        QJsonValue value;
    } breaks[] = {
        { "updated_at", QJsonValue::Undefined },
        { "id", QJsonValue::Undefined },
        { "center_id", QJsonValue::Null },
        { "student_id", 7 },
        { "enrollment_date", "04/03/2025" },
        { "created_at", 1741105800 },
        { "withdrawal_date", "soon" },
        { "status", 1 },
        { "notes", false },
    };
    for (const auto &c : breaks) {
        SCOPED_TRACE(c.key);
        QJsonObject broken = valid;
        // Undefined marks a key to take out of the row; other values overwrite it.
        if (c.value.isUndefined())
            broken.remove(c.key);
        else
            broken[c.key] = c.value;
        EXPECT_THROW(StudentGroupEnrollment::fromJson(broken), JsonReadError);
    }
}

TEST(StudentGroupEnrollmentToJson, WritesCalendarDatesFromTheLocalDate)
{
    // POSIX zone strings reverse the sign, so this is two hours ahead of UTC. Half past midnight
    // here is 22:30 UTC on 3 March, so a date taken from UTC would be a day early.
    ScopedTimeZone zone("EET-2");
    const StudentGroupEnrollment e {
        .id = "e1",
        .studentId = "s1",
        .groupId = "g1",
        .centerId = "ce1",
        .enrollmentDate = QDateTime(QDate(2025, 3, 4), QTime(0, 30)),
        .status = EnrollmentStatus::withdrawn,
        .transferDate = QDateTime(QDate(2025, 3, 4), QTime(18, 30)),
        .withdrawalReason = "انتقل",
        .studentName = "منى",
        .groupName = "أ",
        .createdAt = QDateTime(QDate(2025, 3, 4), QTime(0, 30)),
        .updatedAt = QDateTime(QDate(2025, 3, 4), QTime(0, 30)),
    };
    const JsonFields written = e.toJson();
    // The student and group names set above have no key here, which is why both are unset after
    // reading back.
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "student_id", "group_id", "center_id", "enrollment_date", "withdrawal_date",
            "status", "transferred_from_group_id", "transferred_to_group_id", "transfer_date", "notes",
            "withdrawal_reason", "created_at", "updated_at" }));
    EXPECT_EQ(written.value("enrollment_date").toString(), "2025-03-04");
    EXPECT_EQ(written.value("transfer_date").toString(), "2025-03-04");
    EXPECT_TRUE(written.value("withdrawal_date").isNull());
    EXPECT_EQ(written.value("status").toString(), "withdrawn");
    EXPECT_EQ(written.value("created_at").toString(), "2025-03-04T00:30:00.000+02:00");

    const StudentGroupEnrollment back = StudentGroupEnrollment::fromJson(written);
    // The calendar date drops the time of day, so 00:30 returns as 00:00, while createdAt keeps it
    // along with its offset.
    EXPECT_EQ(back.enrollmentDate, QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_EQ(back.createdAt, e.createdAt);
    EXPECT_EQ(back.withdrawalReason, e.withdrawalReason);
    EXPECT_FALSE(back.studentName || back.groupName);
}

TEST(StudentGroupEnrollmentEquality, ComparesAllSixteenFields)
{
    const QDateTime at(QDate(2025, 3, 4), QTime(10, 0));
    const StudentGroupEnrollment e { .id = "e1", .enrollmentDate = at, .createdAt = at, .updatedAt = at };
    StudentGroupEnrollment other = e;
    EXPECT_EQ(other, e);
    // toJson does not write this name, yet it counts for equality, unlike a group's teacher name.
    other.groupName = "display only";
    EXPECT_NE(other, e);
}
