/*
 * Maps the groups table to a full row for reading and a partial row for writing. Groups names the
 * columns with their SQL constraints, GroupData mirrors nullable columns with std::optional, and
 * GroupsCompanion gives each column a Field that can be absent, null or set. GroupsTable inherits
 * the column names and lists the matching members in bindings(), so a change to one column touches
 * all four types.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The study groups.
struct Groups
{
    static constexpr const char *sqlName = "groups";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    // Despite the column's name, the id points into subjects.
    static constexpr Column<QString> courseId { .name = "course_id",
        .reference = "REFERENCES subjects (id)" };
    static constexpr Column<QString> groupName { .name = "group_name" };
    static constexpr Column<QString> groupCode { .name = "group_code", .nullable = true };
    static constexpr Column<QString> gradeLevel { .name = "grade_level", .nullable = true };
    static constexpr Column<QString> description { .name = "description", .nullable = true };
    // Declared with neither .nullable nor a default, as is currentStudents, so an insert has to
    // supply both.
    static constexpr Column<qint64> maxStudents { .name = "max_students" };
    // A stored number; nothing in this declaration derives it from the rows of group_enrollments.
    static constexpr Column<qint64> currentStudents { .name = "current_students" };
    static constexpr Column<double> monthlyFee { .name = "monthly_fee", .nullable = true };
    static constexpr Column<QString> status { .name = "status" };
    static constexpr Column<bool> isActive { .name = "is_active" };
    // Kept for files that carry it; nothing writes it.
    static constexpr Column<QString> locationName { .name = "location_name", .nullable = true };
    // The single quotes belong to the SQL text: 'group' is a string literal there, while a bare
    // group would be a keyword.
    static constexpr Column<QString> groupType { .name = "group_type", .defaultSql = "'group'" };
    static constexpr Column<QString> paymentMethod { .name = "payment_method", .defaultSql = "'monthly'" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct GroupData
{
    static constexpr const char *typeName = "Group";

    QString id;
    QString centerId;
    QString courseId;
    QString groupName;
    // Optional because the column is nullable, which keeps a null code distinct from an empty
    // string.
    std::optional<QString> groupCode;
    std::optional<QString> gradeLevel;
    std::optional<QString> description;
    qint64 maxStudents = 0;
    qint64 currentStudents = 0;
    // Empty for a null column, which is not the same as a stored fee of 0.0.
    std::optional<double> monthlyFee;
    QString status;
    bool isActive = false;
    std::optional<QString> locationName;
    // Starts empty in C++; the SQL default 'group' reaches rows inserted without the column, not a
    // GroupData built in code.
    QString groupType;
    QString paymentMethod;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const GroupData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const GroupData &row, size_t seed = 0);

struct GroupsCompanion
{
    static constexpr const char *typeName = "GroupsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> courseId {};
    Field<QString> groupName {};
    Field<QString> groupCode {};
    Field<QString> gradeLevel {};
    Field<QString> description {};
    Field<qint64> maxStudents {};
    Field<qint64> currentStudents {};
    // Left untouched, it keeps the stored fee; std::nullopt makes the fee null; 250.0 stores that
    // amount.
    Field<double> monthlyFee {};
    Field<QString> status {};
    Field<bool> isActive {};
    Field<QString> locationName {};
    Field<QString> groupType {};
    Field<QString> paymentMethod {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const GroupsCompanion &) const = default;
    QString toString() const;
};

class GroupsTable final : public Groups, public Table<GroupsTable, GroupData, GroupsCompanion>
{
public:
    using Table::Table;

    // A nullable column pairs std::optional<T> in GroupData with plain Field<T> in
    // GroupsCompanion, because Field carries its own null state.
    static constexpr auto bindings()
    {
        using R = GroupData;
        using C = GroupsCompanion;
        return std::tuple {
            bindColumn<Groups::id>(&R::id, &C::id),
            bindColumn<Groups::centerId>(&R::centerId, &C::centerId),
            bindColumn<Groups::courseId>(&R::courseId, &C::courseId),
            bindColumn<Groups::groupName>(&R::groupName, &C::groupName),
            bindColumn<Groups::groupCode>(&R::groupCode, &C::groupCode),
            bindColumn<Groups::gradeLevel>(&R::gradeLevel, &C::gradeLevel),
            bindColumn<Groups::description>(&R::description, &C::description),
            bindColumn<Groups::maxStudents>(&R::maxStudents, &C::maxStudents),
            bindColumn<Groups::currentStudents>(&R::currentStudents, &C::currentStudents),
            bindColumn<Groups::monthlyFee>(&R::monthlyFee, &C::monthlyFee),
            bindColumn<Groups::status>(&R::status, &C::status),
            bindColumn<Groups::isActive>(&R::isActive, &C::isActive),
            bindColumn<Groups::locationName>(&R::locationName, &C::locationName),
            bindColumn<Groups::groupType>(&R::groupType, &C::groupType),
            bindColumn<Groups::paymentMethod>(&R::paymentMethod, &C::paymentMethod),
            bindColumn<Groups::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Groups::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
