/*
 * Describes an enrollment three ways: as SQL columns, as a full row and as a partial row for
 * writes. GroupEnrollment holds a plain value for each column, while GroupEnrollmentsCompanion
 * wraps each in a Field that starts absent. GroupEnrollmentsTable::bindings() links the three for
 * the Table base, which receives the class itself as a template argument.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// Which student is enrolled in which group. Rows carry no centre; a reader supplies it.
struct GroupEnrollments
{
    static constexpr const char *sqlName = "group_enrollments";
    static constexpr auto id = SharedColumns::id;
    // GROUPS is also a keyword in SQLite, so the table name stands in double quotes, which mark an
    // identifier in SQL.
    static constexpr Column<QString> groupId { .name = "group_id",
        .reference = "REFERENCES \"groups\" (id)" };
    static constexpr Column<QString> studentId { .name = "student_id",
        .reference = "REFERENCES students (id)" };
    // ISO-8601 text as written; kept exactly, not a date column.
    static constexpr Column<QString> enrollmentDate { .name = "enrollment_date" };
    // "active", "withdrawn", "transferred" or "suspended".
    static constexpr Column<QString> status { .name = "status" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct GroupEnrollment
{
    static constexpr const char *typeName = "GroupEnrollment";

    QString id;
    QString groupId;
    QString studentId;
    QString enrollmentDate;
    QString status;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const GroupEnrollment &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
// The default seed belongs on this declaration alone, since C++ rejects repeating it in the
// definition. Rows that compare equal must hash equal, or QHash and QSet lose them.
size_t qHash(const GroupEnrollment &row, size_t seed = 0);

// To withdraw a student, set status to "withdrawn" and leave the rest absent; an absent member
// leaves its column alone.
struct GroupEnrollmentsCompanion
{
    static constexpr const char *typeName = "GroupEnrollmentsCompanion";

    Field<QString> id {};
    Field<QString> groupId {};
    Field<QString> studentId {};
    Field<QString> enrollmentDate {};
    Field<QString> status {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    // Has no counterpart in GroupEnrollment and no entry in bindings().
    Field<qint64> rowid {};

    bool operator==(const GroupEnrollmentsCompanion &) const = default;
    QString toString() const;
};

class GroupEnrollmentsTable final
    : public GroupEnrollments,
      public Table<GroupEnrollmentsTable, GroupEnrollment, GroupEnrollmentsCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = GroupEnrollment;
        using C = GroupEnrollmentsCompanion;
        return std::tuple {
            bindColumn<GroupEnrollments::id>(&R::id, &C::id),
            bindColumn<GroupEnrollments::groupId>(&R::groupId, &C::groupId),
            bindColumn<GroupEnrollments::studentId>(&R::studentId, &C::studentId),
            bindColumn<GroupEnrollments::enrollmentDate>(&R::enrollmentDate, &C::enrollmentDate),
            bindColumn<GroupEnrollments::status>(&R::status, &C::status),
            bindColumn<GroupEnrollments::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<GroupEnrollments::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
