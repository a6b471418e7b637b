#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

#include "core/utils/enum_names.h"
#include "core/utils/json_write.h"

enum class SessionStatus { scheduled, ongoing, completed, cancelled };
template<> struct EnumNames<SessionStatus>
{
    static constexpr const char *type = "SessionStatus";
    static constexpr std::array names { "scheduled", "ongoing", "completed", "cancelled" };
};

// One weekly timetable slot. Equal by id, subject, day, start time, grade level, status and group;
// the teacher, the room and the names take no part.
struct ScheduleSession
{
    QString id {};
    // The subject (course) taught.
    QString subjectId {};
    QString subjectName {};
    // None or the empty text when the slot has no teacher of its own.
    std::optional<QString> teacherId {};
    std::optional<QString> teacherName {};
    // May be the empty text.
    QString roomId {};
    QString roomName {};
    // 0 Saturday to 6 Friday (WeekDays).
    qint64 dayOfWeek = 0;
    // "HH:MM", 24-hour.
    QString startTime {};
    QString endTime {};
    SessionStatus status = SessionStatus::scheduled;
    std::optional<QString> gradeLevel {};
    std::optional<QString> groupName {};
    std::optional<QString> groupId {};

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<QString> roomId {};
        std::optional<QString> roomName {};
        std::optional<qint64> dayOfWeek {};
        std::optional<QString> startTime {};
        std::optional<QString> endTime {};
        std::optional<SessionStatus> status {};
        std::optional<QString> groupName {};
        std::optional<QString> groupId {};
    };

    // Reads the timetable cache; also takes rows with the subject, room and group embedded
    // ("courses"/"subjects", "classrooms"/"rooms", "groups"). Texts are read strictly. A slot
    // without a subject name takes its group's name, else "مادة غير محددة".
    static ScheduleSession fromJson(const QJsonObject &json);
    // The cache form that fromJson reads back, the teacher included (a slot saved from the cache
    // must not lose its teacher on the backend).
    JsonFields toJson() const;
    // Replaces the fields of `changes` that are set; the subject, the teacher and the grade level
    // are carried over.
    ScheduleSession copyWith(const Changes &changes) const;

private:
    static qint64 _parseDay(const QJsonValue &value);
};
bool operator==(const ScheduleSession &a, const ScheduleSession &b);
std::size_t qHash(const ScheduleSession &value, std::size_t seed = 0);
