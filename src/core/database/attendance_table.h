/*
 * Describes the attendance table and ties that description to two C++ types. Attendance holds the
 * columns, AttendanceData a complete row, and AttendanceCompanion the same values each wrapped in
 * Field. bindings() pairs every column with its member in both types for the Table base, so a new
 * column needs an entry in all four places.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The attendance marks of students.
struct Attendance
{
    static constexpr const char *sqlName = "attendance";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    // Carries a foreign key clause and is not marked nullable, so a mark needs a student, while
    // its slot is optional.
    static constexpr Column<QString> studentId { .name = "student_id",
        .reference = "REFERENCES students (id)" };
    // Null or the empty text when the mark has no slot.
    static constexpr Column<QString> sessionId {
        .name = "session_id", .nullable = true, .reference = "REFERENCES sessions (id)"
    };
    static constexpr Column<QDateTime> date { .name = "date" };
    static constexpr Column<QString> status { .name = "status" };
    static constexpr Column<QString> notes { .name = "notes", .nullable = true };
    static constexpr Column<QDateTime> checkInTime { .name = "check_in_time", .nullable = true };
    static constexpr Column<QDateTime> checkOutTime { .name = "check_out_time", .nullable = true };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

// std::optional marks the members whose column is nullable: slot, notes and the two check times.
// Changing one side means changing the other.
struct AttendanceData
{
    static constexpr const char *typeName = "AttendanceData";

    QString id;
    QString centerId;
    QString studentId;
    std::optional<QString> sessionId;
    QDateTime date;
    QString status;
    std::optional<QString> notes;
    std::optional<QDateTime> checkInTime;
    std::optional<QDateTime> checkOutTime;
    bool isSynced = false;
    QDateTime updatedAt;

    // Compares every member, isSynced and updatedAt included, so the same mark in a different sync
    // state is unequal.
    bool operator==(const AttendanceData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
// Must agree with operator==: equal rows need equal hashes, or QHash and QSet would not find them.
size_t qHash(const AttendanceData &row, size_t seed = 0);

struct AttendanceCompanion
{
    static constexpr const char *typeName = "AttendanceCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> studentId {};
    Field<QString> sessionId {};
    Field<QDateTime> date {};
    Field<QString> status {};
    Field<QString> notes {};
    Field<QDateTime> checkInTime {};
    Field<QDateTime> checkOutTime {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    // Has no entry in bindings() and no counterpart in AttendanceData, unlike the fields above.
    Field<qint64> rowid {};

    bool operator==(const AttendanceCompanion &) const = default;
    QString toString() const;
};

class AttendanceTable final : public Attendance,
                              public Table<AttendanceTable, AttendanceData, AttendanceCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = AttendanceData;
        using C = AttendanceCompanion;
        // Each entry names the column, then the row member, then the companion member. Several
        // members share a type, so the compiler may not notice if two of them, such as status and
        // studentId, are swapped; the three names in an entry must match.
        return std::tuple {
            bindColumn<Attendance::id>(&R::id, &C::id),
            bindColumn<Attendance::centerId>(&R::centerId, &C::centerId),
            bindColumn<Attendance::studentId>(&R::studentId, &C::studentId),
            bindColumn<Attendance::sessionId>(&R::sessionId, &C::sessionId),
            bindColumn<Attendance::date>(&R::date, &C::date),
            bindColumn<Attendance::status>(&R::status, &C::status),
            bindColumn<Attendance::notes>(&R::notes, &C::notes),
            bindColumn<Attendance::checkInTime>(&R::checkInTime, &C::checkInTime),
            bindColumn<Attendance::checkOutTime>(&R::checkOutTime, &C::checkOutTime),
            bindColumn<Attendance::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Attendance::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
