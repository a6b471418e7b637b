#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "core/utils/enum_names.h"

// Which candidates the smart enrolment offers for a group.
enum class StudentFilterType {
    // Every student of the centre who is not a member yet.
    all,
    // Only students whose grade matches the group's (when both are known).
    sameStage,
    // Only active students of the group's subject, then of its grade; everyone when the subject
    // has no active students.
    sameCourse,
    // Only students without an active membership in any group of the centre.
    noGroups
};
template<> struct EnumNames<StudentFilterType>
{
    static constexpr const char *type = "StudentFilterType";
    static constexpr std::array names { "all", "sameStage", "sameCourse", "noGroups" };
};

// One active group of a candidate, as far as the conflict check needs it.
struct StudentGroupInfo
{
    QString groupName {};
    // 0 Saturday to 6 Friday.
    std::optional<qint64> dayOfWeek {};
    // "HH:MM".
    std::optional<QString> startTime {};
};

// A student the smart enrolment proposes for a group.
struct SmartStudentOption
{
    QString id {};
    // "طالب" when the backend gave no name.
    QString fullName {};
    std::optional<QString> phone {};
    // Active memberships in groups of the centre (0 when built offline).
    int currentGroupsCount = 0;
    // One of those groups meets on the target group's weekday (false when built offline).
    bool hasConflict = false;

    // The first character of the name as written, "?" for an empty name.
    QString initials() const;
    // One of six colours picked by a stable hash of the id, so a student keeps its colour across
    // runs and machines.
    QColor avatarColor() const;
    static const std::array<QColor, 6> &avatarColors();
};

// What a bulk enrolment did.
struct SmartEnrollmentResult
{
    int total = 0;
    int successCount = 0;
    int failedCount = 0;

    bool operator==(const SmartEnrollmentResult &) const = default;
};
