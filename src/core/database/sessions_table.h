/*
 * Models the slots of a weekly timetable, each with a subject, a room, a day and a start and end
 * time. A slot holds a weekday rather than a date, so one row stands for the same hour each week.
 * Session is the full row, SessionsCompanion the partial one, and SessionsTable::bindings()
 * connects both to the columns for the Table base.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The weekly timetable slots.
struct Sessions
{
    static constexpr const char *sqlName = "sessions";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    static constexpr Column<QString> subjectId { .name = "subject_id",
        .reference = "REFERENCES subjects (id)" };
    // Subject and room must both be stored before the slot when SQLite enforces foreign keys.
    static constexpr Column<QString> roomId { .name = "room_id", .reference = "REFERENCES rooms (id)" };
    // Kept for files that carry it; nothing writes it.
    static constexpr Column<QString> groupId { .name = "group_id", .nullable = true };
    // 0 is Saturday, 6 Friday.
    static constexpr Column<qint64> dayOfWeek { .name = "day_of_week" };
    // "HH:MM".
    static constexpr Column<QString> startTime { .name = "start_time" };
    // "HH:MM".
    static constexpr Column<QString> endTime { .name = "end_time" };
    // The inner quotes make this an SQL string literal; it applies when an insert omits the
    // status.
    static constexpr Column<QString> status { .name = "status", .defaultSql = "'scheduled'" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct Session
{
    static constexpr const char *typeName = "Session";

    QString id;
    QString centerId;
    QString subjectId;
    QString roomId;
    std::optional<QString> groupId;
    // The initial 0 is a real day, Saturday, not a mark for unset. Qt counts Monday as 1 and
    // Sunday as 7, so (QDate::dayOfWeek() + 1) % 7 converts: Saturday 6 gives 0, Sunday 7 gives 1
    // and Friday 5 gives 6.
    qint64 dayOfWeek = 0;
    // With both digits of the hour present, text order is time order: "09:30" sorts before
    // "10:00", but "9:30" would sort after it.
    QString startTime;
    QString endTime;
    QString status;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const Session &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const Session &row, size_t seed = 0);

struct SessionsCompanion
{
    static constexpr const char *typeName = "SessionsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> subjectId {};
    Field<QString> roomId {};
    Field<QString> groupId {};
    // Moving a slot to Saturday means assigning 0, which counts as a value and is written; an
    // untouched member leaves the day alone.
    Field<qint64> dayOfWeek {};
    Field<QString> startTime {};
    Field<QString> endTime {};
    Field<QString> status {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const SessionsCompanion &) const = default;
    QString toString() const;
};

class SessionsTable final : public Sessions, public Table<SessionsTable, Session, SessionsCompanion>
{
public:
    using Table::Table;

    // Must stay constexpr and static, as the pairs are fixed at compile time and need no table
    // object.
    static constexpr auto bindings()
    {
        using R = Session;
        using C = SessionsCompanion;
        return std::tuple {
            bindColumn<Sessions::id>(&R::id, &C::id),
            bindColumn<Sessions::centerId>(&R::centerId, &C::centerId),
            bindColumn<Sessions::subjectId>(&R::subjectId, &C::subjectId),
            bindColumn<Sessions::roomId>(&R::roomId, &C::roomId),
            bindColumn<Sessions::groupId>(&R::groupId, &C::groupId),
            bindColumn<Sessions::dayOfWeek>(&R::dayOfWeek, &C::dayOfWeek),
            bindColumn<Sessions::startTime>(&R::startTime, &C::startTime),
            bindColumn<Sessions::endTime>(&R::endTime, &C::endTime),
            bindColumn<Sessions::status>(&R::status, &C::status),
            bindColumn<Sessions::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Sessions::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
