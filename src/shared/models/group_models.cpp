/*
 * Reads groups and enrolments from JSON, writes them back as rows and turns a group's timetable
 * into Arabic text. A group is read leniently, with defaults for most absent keys, while an
 * enrolment must carry its ids and dates. For display the slots in `sessions` come first, and the
 * group's own day and times serve only when there are none. Equality and hashing of each type
 * share one identity() tuple, so equal values also hash alike.
 */
#include "shared/models/group_models.h"

#include <QStringList>

#include <tuple>

#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"
#include "shared/models/value_equality.h"
#include "shared/models/week_days.h"

namespace {

const QString notSet = QStringLiteral("غير محدد");

// The one list of fields that decides equality and hash. A field added to Group counts in
// comparisons only once it is named here. The tuple refers into `g` and must not outlive it.
auto identity(const Group &g)
{
    return std::tie(g.id, g.centerId, g.courseId, g.groupName, g.groupCode, g.gradeLevel, g.description,
        g.locationName, g.maxStudents, g.currentStudents, g.dayOfWeek, g.startTime, g.endTime, g.monthlyFee,
        g.status, g.isActive, g.groupType, g.paymentMethod, g.courseName, g.scheduledSessions, g.createdAt,
        g.updatedAt, g.sessions);
}

// Includes the two display names, which toJson() leaves out, so an enrolment with names that is
// written and read back no longer equals the one it came from.
auto identity(const StudentGroupEnrollment &e)
{
    return std::tie(e.id, e.studentId, e.groupId, e.centerId, e.enrollmentDate, e.withdrawalDate, e.status,
        e.transferredFromGroupId, e.transferredToGroupId, e.transferDate, e.notes, e.withdrawalReason,
        e.studentName, e.groupName, e.createdAt, e.updatedAt);
}

// An unset date becomes an explicit null, so the key is still present in the row.
QJsonValue calendarDateOrNull(const std::optional<QDateTime> &value)
{
    return value ? QJsonValue(WireFormats::calendarDate(*value)) : QJsonValue(QJsonValue::Null);
}

// Reads the slots one after the other in the order of the list. One bad element throws and the
// whole group fails to read, so no group is returned with part of its timetable.
QList<ScheduleSession> readSessions(const JsonRead::Field &field)
{
    QList<ScheduleSession> sessions;
    const std::optional<QJsonArray> list = JsonRead::strictArray(field);
    // No list means a group without slots, which is not an error.
    if (!list)
        return sessions;
    for (qsizetype i = 0; i < list->size(); ++i) {
        // The index goes into the key so that an error names the element at fault, such as
        // "sessions[2]" for the third slot.
        const JsonRead::Field element { QStringLiteral("%1[%2]").arg(field.key).arg(i), list->at(i) };
        const std::optional<QJsonObject> slot = JsonRead::strictObject(element);
        // An element that holds nothing is refused instead of skipped, since skipping would
        // silently shorten the timetable.
        if (!slot)
            throw JsonReadError(QStringLiteral("\"%1\" must be an object, not nothing").arg(element.key));
        sessions.append(ScheduleSession::fromJson(*slot));
    }
    return sessions;
}

} // namespace

Group Group::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    Group g;
    g.id = text(field(json, "id"));
    g.centerId = text(field(json, "center_id"));
    g.courseId = text(field(json, "course_id"));
    g.teacherId = optionalText(field(json, "teacher_id"));
    g.groupName = text(field(json, "group_name"));
    g.groupCode = optionalText(field(json, "group_code"));
    g.gradeLevel = optionalText(field(json, "grade_level"));
    g.description = optionalText(field(json, "description"));
    g.locationName = optionalText(field(json, "location_name"));
    // Absent counts become 0, while an absent day further down stays none, because dayName() and
    // scheduleText() must tell "no day" from a day number.
    g.maxStudents = truncatedWhole(field(json, "max_students")).value_or(0);
    g.currentStudents = truncatedWhole(field(json, "current_students")).value_or(0);
    g.dayOfWeek = truncatedWhole(field(json, "day_of_week"));
    g.startTime = optionalText(field(json, "start_time"));
    g.endTime = optionalText(field(json, "end_time"));
    g.monthlyFee = strictReal(field(json, "monthly_fee"));
    g.status = enumFromName<GroupStatus>(text(field(json, "status"))).value_or(GroupStatus::active);
    g.isActive = strictBool(field(json, "is_active")).value_or(true);
    g.groupType = text(field(json, "group_type"), QStringLiteral("group"));
    g.paymentMethod = text(field(json, "payment_method"), QStringLiteral("monthly"));
    g.courseName = optionalText(field(json, "course_name"));
    g.teacherName = optionalText(field(json, "teacher_name"));
    g.scheduledSessions = truncatedWhole(field(json, "scheduled_sessions"));
    g.createdAt = dateTimeOrNow(field(json, "created_at"));
    g.updatedAt = dateTimeOrNow(field(json, "updated_at"));
    g.sessions = readSessions(field(json, "sessions"));
    return g;
}

// Unset optional fields are written as null instead of being dropped. As the slots are left out, a
// group read back from this row has none, and its texts then come from its own day and times.
JsonFields Group::toJson() const
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", id },
        { "center_id", centerId },
        { "course_id", courseId },
        { "teacher_id", orNull(teacherId) },
        { "group_name", groupName },
        { "group_code", orNull(groupCode) },
        { "grade_level", orNull(gradeLevel) },
        { "description", orNull(description) },
        { "location_name", orNull(locationName) },
        { "max_students", maxStudents },
        { "current_students", currentStudents },
        { "day_of_week", orNull(dayOfWeek) },
        { "start_time", orNull(startTime) },
        { "end_time", orNull(endTime) },
        { "monthly_fee", orNull(monthlyFee) },
        { "status", enumName(status) },
        { "is_active", isActive },
        { "group_type", groupType },
        { "payment_method", paymentMethod },
        { "created_at", WireFormats::isoDateTime(createdAt) },
        { "updated_at", WireFormats::isoDateTime(updatedAt) },
        { "course_name", orNull(courseName) },
        { "teacher_name", orNull(teacherName) },
        { "scheduled_sessions", orNull(scheduledSessions) },
    };
}

// An empty list is a valid argument: it makes dayName() and scheduleText() fall back to the
// group's own day and times.
Group Group::copyWith(const QList<ScheduleSession> &newSessions) const
{
    Group copy = *this;
    copy.sessions = newSessions;
    return copy;
}

// Names follow the order of the slots and are not made unique, so two slots on one day give its
// name twice.
QString Group::dayName() const
{
    if (!sessions.isEmpty()) {
        QStringList names;
        for (const ScheduleSession &session : sessions)
            names.append(WeekDays::arabicName(session.dayOfWeek));
        return names.join(QStringLiteral(" & "));
    }
    if (!dayOfWeek)
        return notSet;
    return WeekDays::arabicName(*dayOfWeek);
}

// Slots show their start time only; the end time appears only in the form built from the group's
// own fields.
QString Group::scheduleText() const
{
    if (!sessions.isEmpty()) {
        QStringList pieces;
        for (const ScheduleSession &session : sessions) {
            pieces.append(
                WeekDays::arabicName(session.dayOfWeek) + QLatin1Char(' ') + formatTime(session.startTime));
        }
        return pieces.join(QStringLiteral(" | "));
    }
    // All three are needed, so a group with a day and a start but no end shows the same text as
    // one with nothing set.
    if (!dayOfWeek || !startTime || !endTime)
        return notSet;
    // `sessions` is empty and the day is set at this point, so dayName() gives the single name of
    // dayOfWeek.
    return dayName() + QLatin1Char(' ') + formatTime(startTime) + QStringLiteral(" - ") + formatTime(endTime);
}

// Splits at the colons and reads only the first two pieces, so seconds are dropped. Text without a
// colon, or with an hour or minute that is no number, is handed back as it came, which keeps free
// text visible.
QString Group::formatTime(const std::optional<QString> &time)
{
    if (!time || time->isEmpty())
        return QString();
    const QStringList pieces = time->split(QLatin1Char(':'));
    if (pieces.size() < 2)
        return *time;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = pieces.at(0).trimmed().toInt(&hourOk);
    const int minute = pieces.at(1).trimmed().toInt(&minuteOk);
    if (!hourOk || !minuteOk)
        return *time;
    // Midnight and the hours after noon need a shift: 0 becomes 12, 13 becomes 1, while 12 and the
    // morning hours stay.
    const int shown = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
    // The minute is padded to two digits, so 5 prints as "05". The marker is chosen from the
    // 24-hour value and not from the shown one, because 0 and 12 both show as 12 but belong to
    // different halves of the day.
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("ص") : QStringLiteral("م"));
}

bool operator==(const Group &a, const Group &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

std::size_t qHash(const Group &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}

// Any failed read throws before the return, so a caller gets either a complete enrolment or none.
// The optional dates and texts may be absent, but not of another kind.
StudentGroupEnrollment StudentGroupEnrollment::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    StudentGroupEnrollment e;
    e.id = requiredText(field(json, "id"));
    e.studentId = requiredText(field(json, "student_id"));
    e.groupId = requiredText(field(json, "group_id"));
    e.centerId = requiredText(field(json, "center_id"));
    e.enrollmentDate = requiredDateTime(field(json, "enrollment_date"));
    e.withdrawalDate = strictDateTime(field(json, "withdrawal_date"));
    // An absent status turns into empty text, which matches no name and so ends as active, just
    // like an unknown one. A status that is not text throws instead.
    e.status = enumFromName<EnrollmentStatus>(strictText(field(json, "status")).value_or(QString()))
                   .value_or(EnrollmentStatus::active);
    e.transferredFromGroupId = strictText(field(json, "transferred_from_group_id"));
    e.transferredToGroupId = strictText(field(json, "transferred_to_group_id"));
    e.transferDate = strictDateTime(field(json, "transfer_date"));
    e.notes = strictText(field(json, "notes"));
    e.withdrawalReason = strictText(field(json, "withdrawal_reason"));
    e.studentName = strictText(field(json, "student_name"));
    e.groupName = strictText(field(json, "group_name"));
    e.createdAt = requiredDateTime(field(json, "created_at"));
    e.updatedAt = requiredDateTime(field(json, "updated_at"));
    return e;
}

// The three calendar dates lose their time of day here: an enrolment at 14:30 is written as its
// day alone, so reading the row back does not restore the hour. The creation and update times keep
// theirs.
JsonFields StudentGroupEnrollment::toJson() const
{
    using JsonWrite::orNull;
    return JsonFields {
        { "id", id },
        { "student_id", studentId },
        { "group_id", groupId },
        { "center_id", centerId },
        { "enrollment_date", WireFormats::calendarDate(enrollmentDate) },
        { "withdrawal_date", calendarDateOrNull(withdrawalDate) },
        { "status", enumName(status) },
        { "transferred_from_group_id", orNull(transferredFromGroupId) },
        { "transferred_to_group_id", orNull(transferredToGroupId) },
        { "transfer_date", calendarDateOrNull(transferDate) },
        { "notes", orNull(notes) },
        { "withdrawal_reason", orNull(withdrawalReason) },
        { "created_at", WireFormats::isoDateTime(createdAt) },
        { "updated_at", WireFormats::isoDateTime(updatedAt) },
    };
}

bool operator==(const StudentGroupEnrollment &a, const StudentGroupEnrollment &b)
{
    return ValueEquality::equalFields(identity(a), identity(b));
}

// Enrolments count as the same key only when every listed field matches, so a changed note already
// gives another key.
std::size_t qHash(const StudentGroupEnrollment &value, std::size_t seed)
{
    return ValueEquality::hashFields(identity(value), seed);
}
