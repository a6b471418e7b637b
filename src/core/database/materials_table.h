/*
 * Describes a material for sale and its stock, as SQL columns, a full row and a partial row.
 * MaterialsCompanion::insert() fills what a new row requires, and the caller can add the optional
 * columns before writing. For a later change, a companion with only the changed members set is
 * enough. MaterialsTable::bindings() ties each column to its member in both row types.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// The printed teaching materials the centre sells, with their stock.
struct Materials
{
    static constexpr const char *sqlName = "materials";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    static constexpr Column<QString> name { .name = "name" };
    static constexpr Column<QString> description { .name = "description", .nullable = true };
    static constexpr Column<double> price { .name = "price" };
    // The default is SQL text, not a C++ number, so it is written as a string.
    static constexpr Column<qint64> quantityInStock { .name = "quantity_in_stock", .defaultSql = "0" };
    // Designated initializers must follow the order in which Column declares its members, so
    // .nullable has to stay before .reference. A null subject passes the foreign key check; any
    // other id must exist in subjects.
    static constexpr Column<QString> subjectId {
        .name = "subject_id", .nullable = true, .reference = "REFERENCES subjects (id)"
    };
    static constexpr Column<QString> gradeLevel { .name = "grade_level", .nullable = true };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct Material
{
    static constexpr const char *typeName = "Material";

    QString id;
    QString centerId;
    QString name;
    std::optional<QString> description;
    double price = 0.0;
    qint64 quantityInStock = 0;
    // Test it before use: a material need not belong to a subject.
    std::optional<QString> subjectId;
    std::optional<QString> gradeLevel;
    bool isSynced = false;
    QDateTime updatedAt;

    // Two optionals are equal when both are empty or both hold equal values, so a null description
    // differs from an empty one.
    bool operator==(const Material &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const Material &row, size_t seed = 0);

struct MaterialsCompanion
{
    static constexpr const char *typeName = "MaterialsCompanion";

    // Sets the columns an insert needs; the others stay absent.
    static MaterialsCompanion insert(QString id, QString centerId, QString name, double price);

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> name {};
    // Setting std::nullopt clears the description, while an empty string stores an empty text.
    Field<QString> description {};
    Field<double> price {};
    // Takes the new stock level itself, not a difference: going from 10 to 7 after a sale of 3
    // means assigning 7.
    Field<qint64> quantityInStock {};
    Field<QString> subjectId {};
    Field<QString> gradeLevel {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    Field<qint64> rowid {};

    bool operator==(const MaterialsCompanion &) const = default;
    QString toString() const;
};

class MaterialsTable final : public Materials, public Table<MaterialsTable, Material, MaterialsCompanion>
{
public:
    using Table::Table;

    static constexpr auto bindings()
    {
        using R = Material;
        using C = MaterialsCompanion;
        return std::tuple {
            bindColumn<Materials::id>(&R::id, &C::id),
            bindColumn<Materials::centerId>(&R::centerId, &C::centerId),
            bindColumn<Materials::name>(&R::name, &C::name),
            bindColumn<Materials::description>(&R::description, &C::description),
            bindColumn<Materials::price>(&R::price, &C::price),
            bindColumn<Materials::quantityInStock>(&R::quantityInStock, &C::quantityInStock),
            bindColumn<Materials::subjectId>(&R::subjectId, &C::subjectId),
            bindColumn<Materials::gradeLevel>(&R::gradeLevel, &C::gradeLevel),
            bindColumn<Materials::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<Materials::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
