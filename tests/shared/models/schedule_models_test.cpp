/*
 * Checks how a weekly schedule slot is read from rows of differing shapes, written back, copied
 * and compared. A fully filled slot from one helper feeds the writing, copying and equality tests,
 * and a second helper compares slots field by field. That second helper is needed because the
 * slot's own equality looks at only part of its fields. Unknown words fall back to defaults on
 * reading, but a value of the wrong JSON kind throws.
 */
#include "shared/models/schedule_models.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "shared/models/model_test_support.h"

namespace {

// Every field gets a value that differs from its reading fallback, such as day 3 instead of 0 and
// ongoing instead of scheduled, so a field lost on the way through JSON shows up. A field added to
// the slot should be set here and compared in expectSameFields.
ScheduleSession fullSlot()
{
    return ScheduleSession {
        .id = "sl1",
        .subjectId = "c1",
        .subjectName = "فيزياء",
        .teacherId = "t1",
        .teacherName = "أ. أحمد",
        .roomId = "r1",
        .roomName = "قاعة 1",
        .dayOfWeek = 3,
        .startTime = "16:00",
        .endTime = "17:30",
        .status = SessionStatus::ongoing,
        .gradeLevel = "الصف الأول الثانوي",
        .groupName = "G1",
        .groupId = "g1",
    };
}

// Compares member by member, since == would pass even if the teacher, room, names or end time were
// lost. Each failure also names the field that differs.
void expectSameFields(const ScheduleSession &a, const ScheduleSession &b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.subjectId, b.subjectId);
    EXPECT_EQ(a.subjectName, b.subjectName);
    EXPECT_EQ(a.teacherId, b.teacherId);
    EXPECT_EQ(a.teacherName, b.teacherName);
    EXPECT_EQ(a.roomId, b.roomId);
    EXPECT_EQ(a.roomName, b.roomName);
    EXPECT_EQ(a.dayOfWeek, b.dayOfWeek);
    EXPECT_EQ(a.startTime, b.startTime);
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.gradeLevel, b.gradeLevel);
    EXPECT_EQ(a.groupName, b.groupName);
    EXPECT_EQ(a.groupId, b.groupId);
}

} // namespace

TEST(ScheduleSessionFromJson, TakesSubjectAndRoomFromFallbackKeysAndRelations)
{
    // The row has none of the subject_ or room_ keys, so ids come from course_id and classroom_id,
    // and names from the nested objects.
    const ScheduleSession s = ScheduleSession::fromJson(row(R"({"id": "x", "course_id": "c9",
        "courses": {"name": "كيمياء"}, "classroom_id": "r2", "classrooms": {"name": "معمل"},
        "groups": {"group_name": "G2"}})"));
    EXPECT_EQ(s.subjectId, "c9");
    EXPECT_EQ(s.subjectName, "كيمياء");
    EXPECT_EQ(s.roomId, "r2");
    EXPECT_EQ(s.roomName, "معمل");
    EXPECT_EQ(s.groupName, QString("G2"));

    // The row's own subject name wins over the related course. An empty name counts as missing, so
    // the group name steps in, and with nothing to use a fixed placeholder text is shown.
    const struct
    {
        const char *json;
        const char *subjectName;
    } names[] = {
        { R"({"subject_name": "أحياء", "courses": {"name": "كيمياء"}})", "أحياء" },
        { R"({"subjects": {"name": "علوم"}})", "علوم" },
        { R"({"group_name": "G1"})", "G1" },
        { R"({"subject_name": "", "group_name": "G1"})", "G1" },
        { R"({})", "مادة غير محددة" },
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ScheduleSession::fromJson(row(c.json)).subjectName, QString::fromUtf8(c.subjectName));
    }
}

TEST(ScheduleSessionFromJson, ReadsTheDayAndStatus)
{
    // A numeric day is kept even out of range, as 9 is, while an unknown day word becomes 0.
    // Status words must match in case: "Cancelled" is unknown and falls back to scheduled, just
    // like "done".
    const struct
    {
        const char *json;
        qint64 day;
        SessionStatus status;
    } cases[] = {
        { R"({"day_of_week": "Monday", "status": "ongoing"})", 2, SessionStatus::ongoing },
        // A digit text is its own day, not Saturday.
        { R"({"day_of_week": "2", "status": "completed"})", 2, SessionStatus::completed },
        { R"({"day_of_week": 2, "status": "cancelled"})", 2, SessionStatus::cancelled },
        { R"({"day_of_week": 9, "status": "Cancelled"})", 9, SessionStatus::scheduled },
        { R"({"day_of_week": "someday", "status": "done"})", 0, SessionStatus::scheduled },
        { R"({})", 0, SessionStatus::scheduled },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ScheduleSession s = ScheduleSession::fromJson(row(c.json));
        EXPECT_EQ(s.dayOfWeek, c.day);
        EXPECT_EQ(s.status, c.status);
    }
}

TEST(ScheduleSessionFromJson, FailsOnTextFieldsOfAnotherKind)
{
    // The kind of value matters here, not its content: the status "done" falls back quietly, but
    // the status 1 throws. The check reaches into related objects too, as with the numeric course
    // name.
    for (const char *json : { R"({"id": 5})", R"({"start_time": 900})", R"({"status": 1})",
             R"({"group_id": 3})", R"({"courses": {"name": 7}})", R"({"teacher_id": 4})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(ScheduleSession::fromJson(row(json)), JsonReadError);
    }
}

TEST(ScheduleSessionToJson, KeepsEveryFieldTheTeacherIncluded)
{
    const ScheduleSession s = fullSlot();
    const JsonFields written = s.toJson();
    EXPECT_EQ(written.keys(),
        (QStringList { "id", "subject_id", "subject_name", "teacher_id", "teacher_name", "room_id",
            "room_name", "day_of_week", "start_time", "end_time", "status", "grade_level", "group_name",
            "group_id" }));
    // The day goes out as a number, not as a day word.
    EXPECT_EQ(written.value("day_of_week").toInteger(), 3);
    EXPECT_EQ(written.value("status").toString(), "ongoing");
    expectSameFields(ScheduleSession::fromJson(written), s);

    // Optional fields that are unset must come back unset, not as empty texts, which the
    // field-by-field comparison would tell apart.
    ScheduleSession bare = s;
    bare.teacherId.reset();
    bare.teacherName.reset();
    bare.gradeLevel.reset();
    bare.groupName.reset();
    bare.groupId.reset();
    expectSameFields(ScheduleSession::fromJson(bare.toJson()), bare);
}

TEST(ScheduleSessionCopy, ReplacesTheSlotAndKeepsSubjectTeacherAndGrade)
{
    const ScheduleSession s = fullSlot();
    const ScheduleSession moved = s.copyWith({ .id = "sl2",
        .roomId = "r3",
        .dayOfWeek = 5,
        .startTime = "10:00",
        .status = SessionStatus::cancelled });
    EXPECT_EQ(moved.id, "sl2");
    EXPECT_EQ(moved.roomId, "r3");
    // The room name does not follow the new room id: given an id alone, the copy still carries the
    // old room's name.
    EXPECT_EQ(moved.roomName, s.roomName);
    EXPECT_EQ(moved.dayOfWeek, 5);
    EXPECT_EQ(moved.startTime, "10:00");
    EXPECT_EQ(moved.endTime, s.endTime);
    EXPECT_EQ(moved.status, SessionStatus::cancelled);
    EXPECT_EQ(moved.teacherId, QString("t1"));
    EXPECT_EQ(moved.teacherName, QString("أ. أحمد"));
    EXPECT_EQ(moved.subjectId, s.subjectId);
    EXPECT_EQ(moved.gradeLevel, s.gradeLevel);
    EXPECT_EQ(moved.groupId, s.groupId);
}

TEST(ScheduleSessionEquality, IgnoresTeacherRoomAndNames)
{
    const ScheduleSession s = fullSlot();
    ScheduleSession other = s;
    other.teacherId = "t2";
    other.teacherName = "x";
    other.roomId = "r9";
    other.roomName = "y";
    other.subjectName = "z";
    // The end time is outside equality too, so two slots that differ only in when they finish are
    // equal.
    other.endTime = "20:00";
    EXPECT_EQ(other, s);
    // Equal slots must hash alike, or hashed containers could hold both as different keys.
    EXPECT_EQ(qHash(other), qHash(s));
    other.startTime = "16:30";
    EXPECT_NE(other, s);
    // Starting again from the full slot undoes the changed start time, so the missing group id is
    // the only difference left.
    other = s;
    other.groupId.reset();
    EXPECT_NE(other, s);
}
