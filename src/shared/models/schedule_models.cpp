/*
 * Turns timetable slots into JSON and back, and defines when two slots count as the same. Reading
 * takes flat rows as well as rows with embedded relations and fills gaps with defaults, while
 * writing emits the flat keys only. Equality and hashing draw on one shared tuple of fields, so
 * they cannot drift apart.
 */
#include "shared/models/schedule_models.h"

#include <tuple>

#include "core/utils/json_read.h"
#include "shared/models/value_equality.h"
#include "shared/models/week_days.h"

namespace {

// A field added here counts in both operator== and qHash, so equal slots keep equal hashes. The
// tuple holds references into the slot and must not outlive it.
auto identity(const ScheduleSession &s)
{
    return std::tie(s.id, s.subjectId, s.dayOfWeek, s.startTime, s.gradeLevel, s.status, s.groupId);
}

} // namespace

ScheduleSession ScheduleSession::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    ScheduleSession s;
    s.id = strictText(field(json, "id")).value_or(QString());
    s.subjectId = strictText(first(json, { "subject_id", "course_id" })).value_or(QString());
    // Kept aside as an optional until groupName has been read, since the fallback at the end needs
    // both.
    const std::optional<QString> subjectName
        = strictText(firstPath(json, { { "subject_name" }, { "courses", "name" }, { "subjects", "name" } }));
    s.teacherId = strictText(field(json, "teacher_id"));
    s.teacherName = strictText(field(json, "teacher_name"));
    s.roomId = strictText(first(json, { "room_id", "classroom_id" })).value_or(QString());
    s.roomName
        = strictText(firstPath(json, { { "room_name" }, { "classrooms", "name" }, { "rooms", "name" } }))
              .value_or(QString());
    // A missing key gives an undefined value, which is read as 0, Saturday.
    s.dayOfWeek = _parseDay(json.value("day_of_week"));
    s.startTime = strictText(field(json, "start_time")).value_or(QString());
    s.endTime = strictText(field(json, "end_time")).value_or(QString());
    const QString status = strictText(field(json, "status")).value_or(QString());
    // The match is case-sensitive. An absent or unknown status, "Ongoing" included, ends as
    // scheduled.
    if (status == QLatin1String("ongoing"))
        s.status = SessionStatus::ongoing;
    else if (status == QLatin1String("completed"))
        s.status = SessionStatus::completed;
    else if (status == QLatin1String("cancelled"))
        s.status = SessionStatus::cancelled;
    else
        s.status = SessionStatus::scheduled;
    s.gradeLevel = strictText(field(json, "grade_level"));
    s.groupName = strictText(firstPath(json, { { "group_name" }, { "groups", "group_name" } }));
    s.groupId = strictText(field(json, "group_id"));

    // An empty name counts as missing: "" with the group "G1" gives "G1".
    if (subjectName && !subjectName->isEmpty())
        s.subjectName = *subjectName;
    else if (s.groupName && !s.groupName->isEmpty())
        s.subjectName = *s.groupName;
    else
        s.subjectName = QStringLiteral("مادة غير محددة");
    return s;
}

qint64 ScheduleSession::_parseDay(const QJsonValue &value)
{
    return WeekDays::read(value);
}

// The name written is the resolved one, so a name borrowed from the group, or the placeholder,
// comes back as an ordinary subject_name.
JsonFields ScheduleSession::toJson() const
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", id },
        { "subject_id", subjectId },
        { "subject_name", subjectName },
        { "teacher_id", orNull(teacherId) },
        { "teacher_name", orNull(teacherName) },
        { "room_id", roomId },
        { "room_name", roomName },
        { "day_of_week", dayOfWeek },
        { "start_time", startTime },
        { "end_time", endTime },
        { "status", enumName(status) },
        { "grade_level", orNull(gradeLevel) },
        { "group_name", orNull(groupName) },
        { "group_id", orNull(groupId) },
    };
}

ScheduleSession ScheduleSession::copyWith(const Changes &changes) const
{
    ScheduleSession copy = *this;
    copy.id = changes.id.value_or(id);
    copy.roomId = changes.roomId.value_or(roomId);
    copy.roomName = changes.roomName.value_or(roomName);
    copy.dayOfWeek = changes.dayOfWeek.value_or(dayOfWeek);
    copy.startTime = changes.startTime.value_or(startTime);
    copy.endTime = changes.endTime.value_or(endTime);
    copy.status = changes.status.value_or(status);
    // An unset change means "keep", so a copy can replace the group but not reset it to none.
    if (changes.groupName)
        copy.groupName = changes.groupName;
    if (changes.groupId)
        copy.groupId = changes.groupId;
    return copy;
}

bool operator==(const ScheduleSession &a, const ScheduleSession &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const ScheduleSession &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
