/*
 * Builds the partial row for a new sale and passes text, JSON and hash requests to helpers
 * MaterialSalesTable inherits from Table.
 */
#include "core/database/material_sales_table.h"

MaterialSalesCompanion MaterialSalesCompanion::insert(
    QString id, QString centerId, QString materialId, QString studentId, qint64 quantity, double totalPrice)
{
    // Each Field starts absent; date, isPaid, isSynced and updatedAt stay that way.
    MaterialSalesCompanion row;
    // Assignment marks the Field as holding a value, even when the string is empty.
    row.id = std::move(id);
    row.centerId = std::move(centerId);
    row.materialId = std::move(materialId);
    row.studentId = std::move(studentId);
    row.quantity = quantity;
    row.totalPrice = totalPrice;
    return row;
}

QString MaterialSale::toString() const
{
    return MaterialSalesTable::rowText(*this);
}

QJsonObject MaterialSale::toJson() const
{
    return MaterialSalesTable::rowJson(*this);
}

size_t qHash(const MaterialSale &row, size_t seed)
{
    return MaterialSalesTable::rowHash(row, seed);
}

QString MaterialSalesCompanion::toString() const
{
    return MaterialSalesTable::companionText(*this);
}
