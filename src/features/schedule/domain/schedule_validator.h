#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "shared/models/schedule_models.h"

enum class ConflictType {
    none,
    // Another slot holds the room at an overlapping time: the callers refuse the slot.
    roomOccupied,
    // Another slot of the same grade level runs at an overlapping time: the callers only warn.
    gradeConcurrency,
};

// The validator's answer; the message is none exactly when there is no clash.
struct ValidationResult
{
    ConflictType type = ConflictType::none;
    std::optional<QString> message;

    bool operator==(const ValidationResult &) const = default;
};

// Decides whether a candidate timetable slot clashes with the slots that exist. Pure: it reads only
// its arguments and answers at once.
class ScheduleValidator final
{
public:
    ScheduleValidator() = delete;

    // Compares the candidate with the existing slots that are not cancelled and are not the
    // candidate itself (same id, so an edited slot is not held against its earlier version). A room
    // clash wins over a grade clash; the message names the first clashing slot in list order by its
    // subject, else its group, else "مجموعة أخرى".
    static ValidationResult validateSession(
        const QList<ScheduleSession> &existing, const ScheduleSession &candidate);

    // Same day is the caller's check; strict on both sides, so slots that only touch do not overlap.
    static bool _isOverlapping(const ScheduleSession &a, const ScheduleSession &b);
    // "HH:MM" (further parts ignored) as minutes since midnight; a time that cannot be read is 0.
    static int _toMinutes(const QString &time);
};
