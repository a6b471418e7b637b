/*
 * Defines the subjects table: its SQL columns, a row type with a plain member per column, and a
 * companion type with the same members wrapped in Field. SubjectsTable brings these together
 * through bindings(), on top of the generic Table code. The id, centre and sync columns are taken
 * from SharedColumns, so a change there reaches this table too.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The subjects the centre teaches.
struct Subjects
{
    static constexpr const char *sqlName = "subjects";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    static constexpr Column<QString> name { .name = "name" };
    static constexpr Column<QString> description { .name = "description", .nullable = true };
    static constexpr Column<double> monthlyFee { .name = "monthly_fee", .defaultSql = "0.0" };
    // A row inserted without this column is active, while a SubjectData built in code starts with
    // isActive false; set the member when making a row by hand.
    static constexpr Column<bool> isActive { .name = "is_active", .defaultSql = "1" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct SubjectData
{
    static constexpr const char *typeName = "Subject";

    QString id;
    QString centerId;
    QString name;
    // Empty optional for NULL, which stays distinct from a description that is an empty text.
    std::optional<QString> description;
    double monthlyFee = 0.0;
    bool isActive = false;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const SubjectData &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const SubjectData &row, size_t seed = 0);

struct SubjectsCompanion
{
    static constexpr const char *typeName = "SubjectsCompanion";

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> name {};
    Field<QString> description {};
    Field<double> monthlyFee {};
    Field<bool> isActive {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    // Stands apart from the subject's text id, and bindings() does not list it.
    Field<qint64> rowid {};

    bool operator==(const SubjectsCompanion &) const = default;
    QString toString() const;
};

class SubjectsTable final : public Subjects, public Table<SubjectsTable, SubjectData, SubjectsCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = SubjectData;
        using C = SubjectsCompanion;
        // isActive and isSynced are both bool, so swapping them here would compile and exchange
        // their values unnoticed.
        return std::tuple {
            bindColumn<Subjects::id>(&R::id, &C::id),
            bindColumn<Subjects::centerId>(&R::centerId, &C::centerId),
            bindColumn<Subjects::name>(&R::name, &C::name),
            bindColumn<Subjects::description>(&R::description, &C::description),
            bindColumn<Subjects::monthlyFee>(&R::monthlyFee, &C::monthlyFee),
            bindColumn<Subjects::isActive>(&R::isActive, &C::isActive),
            bindColumn<Subjects::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Subjects::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
