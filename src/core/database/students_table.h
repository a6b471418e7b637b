/*
 * Defines the students table as SQL columns, a row type for complete records and a companion type
 * that wraps each value in Field. StudentsTable inherits the column names and the generic Table
 * code, and its bindings() is where a column meets its two C++ members. A new column therefore
 * needs a definition, a member in both types and an entry in bindings().
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The centre's students as the device keeps them, so the lists work offline.
struct Students
{
    static constexpr const char *sqlName = "students";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    static constexpr Column<QString> name { .name = "name" };
    static constexpr Column<QString> phone { .name = "phone" };
    // Nullable columns are held as std::optional in StudentData, which keeps a missing value apart
    // from an empty text.
    static constexpr Column<QString> parentPhone { .name = "parent_phone", .nullable = true };
    static constexpr Column<QString> email { .name = "email", .nullable = true };
    static constexpr Column<QString> imageUrl { .name = "image_url", .nullable = true };
    // The default is a piece of SQL, so the inner quotes are needed to make it the empty text.
    static constexpr Column<QString> address { .name = "address", .defaultSql = "''" };
    // The grade name.
    static constexpr Column<QString> stage { .name = "stage" };
    // "active", "suspended", "overdue" or "inactive".
    static constexpr Column<QString> status { .name = "status" };
    static constexpr Column<QDateTime> createdAt { .name = "created_at", .defaultSql = kDefaultNow };
    static constexpr Column<QDateTime> lastAttendance { .name = "last_attendance", .nullable = true };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct StudentData
{
    // Differs from the C++ name: the row type is StudentData, but it calls itself "Student".
    static constexpr const char *typeName = "Student";

    QString id;
    QString centerId;
    QString name;
    QString phone;
    std::optional<QString> parentPhone;
    std::optional<QString> email;
    std::optional<QString> imageUrl;
    QString address;
    QString stage;
    QString status;
    QDateTime createdAt;
    std::optional<QDateTime> lastAttendance;
    // Agrees with the column's SQL default of 0, so a new row counts as unsynced either way.
    bool isSynced = false;
    QDateTime updatedAt;

    // Compares all members, isSynced and updatedAt included, so the same student before and after
    // a sync is not equal.
    bool operator==(const StudentData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
// Rows that compare equal must hash alike, or QHash and QSet lookups would miss them.
size_t qHash(const StudentData &row, size_t seed = 0);

struct StudentsCompanion
{
    static constexpr const char *typeName = "StudentsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> name {};
    Field<QString> phone {};
    // Field wraps plain QString even for a nullable column; only the column and StudentData spell
    // out that it may be null.
    Field<QString> parentPhone {};
    Field<QString> email {};
    Field<QString> imageUrl {};
    Field<QString> address {};
    Field<QString> stage {};
    Field<QString> status {};
    Field<QDateTime> createdAt {};
    Field<QDateTime> lastAttendance {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const StudentsCompanion &) const = default;
    QString toString() const;
};

class StudentsTable final : public Students, public Table<StudentsTable, StudentData, StudentsCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = StudentData;
        using C = StudentsCompanion;
        // Many of these members are QString, so pairing phone with the name column, for instance,
        // would still compile. Check that all three names in an entry agree.
        return std::tuple {
            bindColumn<Students::id>(&R::id, &C::id),
            bindColumn<Students::centerId>(&R::centerId, &C::centerId),
            bindColumn<Students::name>(&R::name, &C::name),
            bindColumn<Students::phone>(&R::phone, &C::phone),
            bindColumn<Students::parentPhone>(&R::parentPhone, &C::parentPhone),
            bindColumn<Students::email>(&R::email, &C::email),
            bindColumn<Students::imageUrl>(&R::imageUrl, &C::imageUrl),
            bindColumn<Students::address>(&R::address, &C::address),
            bindColumn<Students::stage>(&R::stage, &C::stage),
            bindColumn<Students::status>(&R::status, &C::status),
            bindColumn<Students::createdAt>(&R::createdAt, &C::createdAt),
            bindColumn<Students::lastAttendance>(&R::lastAttendance, &C::lastAttendance),
            bindColumn<Students::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Students::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
