#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

#include "core/error/result.h"
#include "features/inventory/domain/material_entity.h"

// Students by id with their names, in the order they were read.
using StudentNames = std::vector<std::pair<QString, QString>>;

// The current centre's teaching materials and their sales. Every answer is a Result: a failure
// carries its operation's prefix ("Failed to process sale: ") and the error's text; nothing is
// thrown. Without a current centre the reads fail with "Center ID not found" after the prefix.
// The reads give their times as instants in UTC (a large centre's sales are tens of thousands of
// dates, few of them shown): show them with toLocalTime().
class InventoryRepository
{
public:
    virtual ~InventoryRepository() = default;

    virtual QCoro::Task<Result<QList<MaterialEntity>>> getMaterials() = 0;
    virtual QCoro::Task<Result<QList<MaterialSaleEntity>>> getMaterialSales() = 0;
    virtual QCoro::Task<Result<StudentNames>> getStudentsList() = 0;
    // Adds the material or replaces the one with its id whole, stock included. A material without
    // a centre is the current centre's.
    virtual QCoro::Task<Result<MaterialEntity>> addMaterial(MaterialEntity material) = 0;
    // The material's sales stay. An unknown id is no error.
    virtual QCoro::Task<Result<void>> deleteMaterial(QString materialId) = 0;
    // Lowers the material's stock by the sale's quantity and records the sale, both or neither.
    virtual QCoro::Task<Result<MaterialSaleEntity>> sellMaterial(MaterialSaleEntity sale) = 0;
};
