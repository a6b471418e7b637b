/*
 * Declares the rooms table and the two C++ forms of its rows. RoomData carries a complete room,
 * while RoomsCompanion carries just the members a write should touch. RoomsTable inherits the
 * column descriptions from Rooms and matches them with both forms in bindings().
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The centre's classrooms.
struct Rooms
{
    static constexpr const char *sqlName = "rooms";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    // Text rather than an integer, so a number such as "101A" or "007" is kept as written.
    static constexpr Column<QString> number { .name = "number" };
    static constexpr Column<QString> name { .name = "name" };
    // A room inserted without a capacity gets 0.
    static constexpr Column<qint64> capacity { .name = "capacity", .defaultSql = "0" };
    // The equipment names joined by ",".
    static constexpr Column<QString> equipment { .name = "equipment", .nullable = true };
    // "available", "occupied" or "maintenance".
    static constexpr Column<QString> status { .name = "status", .defaultSql = "'available'" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct RoomData
{
    static constexpr const char *typeName = "Room";

    QString id;
    QString centerId;
    QString number;
    QString name;
    qint64 capacity = 0;
    // Empty when the column is null. Splitting "board,projector" at the commas gives two names, so
    // a name must not contain a comma itself. Splitting an empty string with QString::split gives
    // one empty name, not an empty list.
    std::optional<QString> equipment;
    // Starts as an empty string, which is none of the three listed states; the SQL default
    // 'available' does not reach a RoomData built in code.
    QString status;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const RoomData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const RoomData &row, size_t seed = 0);

struct RoomsCompanion
{
    static constexpr const char *typeName = "RoomsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> number {};
    Field<QString> name {};
    Field<qint64> capacity {};
    Field<QString> equipment {};
    // Left absent on insert, it lets the new room become 'available'.
    Field<QString> status {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const RoomsCompanion &) const = default;
    QString toString() const;
};

class RoomsTable final : public Rooms, public Table<RoomsTable, RoomData, RoomsCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = RoomData;
        using C = RoomsCompanion;
        return std::tuple {
            bindColumn<Rooms::id>(&R::id, &C::id),
            bindColumn<Rooms::centerId>(&R::centerId, &C::centerId),
            bindColumn<Rooms::number>(&R::number, &C::number),
            bindColumn<Rooms::name>(&R::name, &C::name),
            bindColumn<Rooms::capacity>(&R::capacity, &C::capacity),
            bindColumn<Rooms::equipment>(&R::equipment, &C::equipment),
            bindColumn<Rooms::status>(&R::status, &C::status),
            bindColumn<Rooms::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Rooms::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
