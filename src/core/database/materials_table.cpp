/*
 * Builds the partial row for a new material and forwards the rows' text, JSON and hash to
 * MaterialsTable.
 */
#include "core/database/materials_table.h"

MaterialsCompanion MaterialsCompanion::insert(QString id, QString centerId, QString name, double price)
{
    // Stock is left absent here, so the column default of 0 applies unless the caller sets
    // quantityInStock afterwards.
    MaterialsCompanion row;
    row.id = std::move(id);
    row.centerId = std::move(centerId);
    row.name = std::move(name);
    row.price = price;
    return row;
}

QString Material::toString() const
{
    return MaterialsTable::rowText(*this);
}

QJsonObject Material::toJson() const
{
    return MaterialsTable::rowJson(*this);
}

size_t qHash(const Material &row, size_t seed)
{
    return MaterialsTable::rowHash(row, seed);
}

QString MaterialsCompanion::toString() const
{
    return MaterialsTable::companionText(*this);
}
