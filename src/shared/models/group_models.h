#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

#include "core/utils/enum_names.h"
#include "core/utils/json_write.h"
#include "shared/models/schedule_models.h"

enum class GroupStatus { active, full, suspended, archived };
template<> struct EnumNames<GroupStatus>
{
    static constexpr const char *type = "GroupStatus";
    static constexpr std::array names { "active", "full", "suspended", "archived" };
};

enum class EnrollmentStatus { active, withdrawn, transferred, suspended };
template<> struct EnumNames<EnrollmentStatus>
{
    static constexpr const char *type = "EnrollmentStatus";
    static constexpr std::array names { "active", "withdrawn", "transferred", "suspended" };
};

// A study group of one subject, usually meeting in weekly slots. Equal by every field but the
// teacher's id and name.
struct Group
{
    QString id {};
    QString centerId {};
    // The subject (course) taught.
    QString courseId {};
    std::optional<QString> teacherId {};
    QString groupName {};
    std::optional<QString> groupCode {};
    // An Arabic grade name.
    std::optional<QString> gradeLevel {};
    std::optional<QString> description {};
    // Place or hall where the group meets.
    std::optional<QString> locationName {};
    qint64 maxStudents = 0;
    qint64 currentStudents = 0;
    // Day and times shown when the group has no slots; times are "HH:MM".
    std::optional<qint64> dayOfWeek {};
    std::optional<QString> startTime {};
    std::optional<QString> endTime {};
    std::optional<double> monthlyFee {};
    GroupStatus status = GroupStatus::active;
    bool isActive = true;
    // "group" for a regular group, "private" for a one-to-one lesson.
    QString groupType = QStringLiteral("group");
    // "monthly" or "per_session".
    QString paymentMethod = QStringLiteral("monthly");
    std::optional<QString> courseName {};
    std::optional<QString> teacherName {};
    std::optional<qint64> scheduledSessions {};
    QDateTime createdAt {};
    QDateTime updatedAt {};
    QList<ScheduleSession> sessions {};

    // Reads a backend group row or a cached group. Counts and the day must be numbers (a fraction
    // is cut off), the fee a number, "is_active" true or false, "sessions" a list of slot maps;
    // another kind throws JsonReadError. Unknown status texts give active, bad time stamps now.
    static Group fromJson(const QJsonObject &json);
    // The 24 keys of a group row; the slots are not written.
    JsonFields toJson() const;
    // The same group with other slots.
    Group copyWith(const QList<ScheduleSession> &newSessions) const;

    // The Arabic day names of the slots joined by " & ", else of dayOfWeek ("غير محدد" when none).
    QString dayName() const;
    // Each slot's day and start time joined by " | ", else the day with start and end time
    // ("غير محدد" when one of them is none).
    QString scheduleText() const;
    // "HH:MM" (or "HH:MM:SS") as a 12-hour time with an Arabic marker: "08:05" gives "8:05 ص",
    // "13:30:00" gives "1:30 م". None or empty gives empty; a text that is no time comes back unchanged.
    static QString formatTime(const std::optional<QString> &time);
};
bool operator==(const Group &a, const Group &b);
std::size_t qHash(const Group &value, std::size_t seed = 0);

// A student's membership of a group, with its history of withdrawal and transfer. Equal by all
// its fields.
struct StudentGroupEnrollment
{
    QString id {};
    QString studentId {};
    QString groupId {};
    QString centerId {};
    QDateTime enrollmentDate {};
    std::optional<QDateTime> withdrawalDate {};
    EnrollmentStatus status = EnrollmentStatus::active;
    std::optional<QString> transferredFromGroupId {};
    std::optional<QString> transferredToGroupId {};
    std::optional<QDateTime> transferDate {};
    std::optional<QString> notes {};
    std::optional<QString> withdrawalReason {};
    // Display names, read but never written.
    std::optional<QString> studentName {};
    std::optional<QString> groupName {};
    QDateTime createdAt {};
    QDateTime updatedAt {};

    // Reads a backend enrolment row strictly: a missing id, student, group or centre, a missing or
    // unparseable enrolment, creation or update date, or a value of another kind throws
    // JsonReadError. Unknown status texts give active.
    static StudentGroupEnrollment fromJson(const QJsonObject &json);
    // The 14 keys of an enrolment row: the enrolment, withdrawal and transfer dates as
    // "YYYY-MM-DD" of their local date, the time stamps in full; the display names are left out.
    JsonFields toJson() const;
};
bool operator==(const StudentGroupEnrollment &a, const StudentGroupEnrollment &b);
std::size_t qHash(const StudentGroupEnrollment &value, std::size_t seed = 0);
