/*
 * Models a sale as SQL columns, a full row and a partial row, joined by
 * MaterialSalesTable::bindings(). A new sale normally starts with
 * MaterialSalesCompanion::insert(), after which the caller may set further members, such as
 * isPaid, before the write. Members left absent are left to the column defaults. MaterialSale is
 * the complete form, with a value for each column.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "core/database/shared_columns.h"
#include "core/database/table.h"

// Each sale of a quantity of one material to one student.
struct MaterialSales
{
    static constexpr const char *sqlName = "material_sales";
    static constexpr auto id = SharedColumns::id;
    static constexpr auto centerId = SharedColumns::centerId;
    // The material and the student must already be stored when SQLite enforces foreign keys.
    static constexpr Column<QString> materialId { .name = "material_id",
        .reference = "REFERENCES materials (id)" };
    static constexpr Column<QString> studentId { .name = "student_id",
        .reference = "REFERENCES students (id)" };
    static constexpr Column<qint64> quantity { .name = "quantity" };
    // Holds the total for the whole quantity: 3 copies at 15.0 are stored as 45.0, worked out by
    // the caller, since insert() takes the figure as given.
    static constexpr Column<double> totalPrice { .name = "total_price" };
    static constexpr Column<QDateTime> date { .name = "date", .defaultSql = kDefaultNow };
    // A sale inserted without this column counts as paid, so an unpaid one must set it to false
    // explicitly.
    static constexpr Column<bool> isPaid { .name = "is_paid", .defaultSql = "1" };
    static constexpr auto isSynced = SharedColumns::isSynced;
    static constexpr auto updatedAt = SharedColumns::updatedAt;
};

struct MaterialSale
{
    static constexpr const char *typeName = "MaterialSale";

    QString id;
    QString centerId;
    QString materialId;
    QString studentId;
    qint64 quantity = 0;
    double totalPrice = 0.0;
    QDateTime date;
    // False in a fresh MaterialSale, although the column's SQL default is 1; the two defaults are
    // independent.
    bool isPaid = false;
    bool isSynced = false;
    QDateTime updatedAt;

    bool operator==(const MaterialSale &) const = default;
    QString toString() const;
    QJsonObject toJson() const;
};
size_t qHash(const MaterialSale &row, size_t seed = 0);

struct MaterialSalesCompanion
{
    static constexpr const char *typeName = "MaterialSalesCompanion";

    // Sets the columns an insert needs; the others stay absent.
    static MaterialSalesCompanion insert(QString id, QString centerId, QString materialId, QString studentId,
        qint64 quantity, double totalPrice);

    Field<QString> id {};
    Field<QString> centerId {};
    Field<QString> materialId {};
    Field<QString> studentId {};
    // Zero is a value like another: assigning 0 writes 0, and only an untouched member is absent.
    Field<qint64> quantity {};
    Field<double> totalPrice {};
    Field<QDateTime> date {};
    Field<bool> isPaid {};
    Field<bool> isSynced {};
    Field<QDateTime> updatedAt {};
    // Not listed in bindings(), and MaterialSale has no such member.
    Field<qint64> rowid {};

    bool operator==(const MaterialSalesCompanion &) const = default;
    QString toString() const;
};

class MaterialSalesTable final : public MaterialSales,
                                 public Table<MaterialSalesTable, MaterialSale, MaterialSalesCompanion>
{
public:
    using Table::Table;

    // The column is the template argument and the member pointers are the call arguments, so each
    // line must name the same column three times.
    static constexpr auto bindings()
    {
        using R = MaterialSale;
        using C = MaterialSalesCompanion;
        return std::tuple {
            bindColumn<MaterialSales::id>(&R::id, &C::id),
            bindColumn<MaterialSales::centerId>(&R::centerId, &C::centerId),
            bindColumn<MaterialSales::materialId>(&R::materialId, &C::materialId),
            bindColumn<MaterialSales::studentId>(&R::studentId, &C::studentId),
            bindColumn<MaterialSales::quantity>(&R::quantity, &C::quantity),
            bindColumn<MaterialSales::totalPrice>(&R::totalPrice, &C::totalPrice),
            bindColumn<MaterialSales::date>(&R::date, &C::date),
            bindColumn<MaterialSales::isPaid>(&R::isPaid, &C::isPaid),
            bindColumn<MaterialSales::isSynced>(&R::isSynced, &C::isSynced),
            bindColumn<MaterialSales::updatedAt>(&R::updatedAt, &C::updatedAt),
        };
    }
};
