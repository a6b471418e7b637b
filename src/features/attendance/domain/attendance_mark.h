#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

#include "shared/models/models.h"

// One copy of a mark, this machine's row or the backend's, with the moment it was last marked. A
// student has one mark per session (or group) and day, and one mark of the day without a session:
// of two copies with the same key, the later one stands.
struct AttendanceMark
{
    AttendanceRecord record;
    // None for a copy that carries no time (rows written before marks carried theirs).
    std::optional<QDateTime> markedAt;

    // "student|session|yyyy-MM-dd" of the record's own calendar day; "student||yyyy-MM-dd" for a
    // mark without a session.
    static QString keyOf(const AttendanceRecord &record);
    static QString keyOf(const QString &studentId, const std::optional<QString> &sessionId, QDate day);
    // Whether `a` was marked after `b`, to the second (what the local database keeps); a copy
    // without a time is never the later one.
    static bool isLater(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);
};
