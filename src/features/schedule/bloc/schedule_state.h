#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/group_models.h"
#include "shared/models/models.h"
#include "shared/models/schedule_models.h"
#include "shared/models/teacher_model.h"

enum class ScheduleStatus {
    initial,
    loading,
    success,
    failure,
};

// What the timetable screen and its add-session dialog show. Immutable; equal when all fields are.
struct ScheduleState
{
    ScheduleStatus status = ScheduleStatus::initial;
    QList<ScheduleSession> sessions;
    QList<Subject> subjects;
    QList<Teacher> teachers;
    QList<Room> rooms;
    QList<Group> groups;
    // Once set, kept by every later state until a later failure replaces it.
    std::optional<QString> errorMessage;

    // A state with `newStatus`; the lists and the message are replaced only when given.
    ScheduleState copyWith(ScheduleStatus newStatus,
        std::optional<QList<ScheduleSession>> newSessions = std::nullopt,
        std::optional<QList<Subject>> newSubjects = std::nullopt,
        std::optional<QList<Teacher>> newTeachers = std::nullopt,
        std::optional<QList<Room>> newRooms = std::nullopt,
        std::optional<QList<Group>> newGroups = std::nullopt,
        std::optional<QString> newErrorMessage = std::nullopt) const;

    bool operator==(const ScheduleState &other) const = default;
};

// "ScheduleStatus.success"; for test failure messages and logs.
QString toString(ScheduleStatus status);
