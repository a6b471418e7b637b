#pragma once

#include <memory>

#include "features/inventory/domain/inventory_repository.h"

class AppDatabase;

// The inventory over the local database only: the backend has no table for materials or sales,
// so nothing is queued for synchronisation and nothing counts as a pending change. Amounts that
// make no sense (a negative price or stock, a sale of fewer than one copy) are refused here, so
// no caller can store them.
class InventoryRepositoryImpl final : public InventoryRepository
{
public:
    explicit InventoryRepositoryImpl(std::shared_ptr<AppDatabase> database);

    QCoro::Task<Result<QList<MaterialEntity>>> getMaterials() override;
    QCoro::Task<Result<QList<MaterialSaleEntity>>> getMaterialSales() override;
    QCoro::Task<Result<StudentNames>> getStudentsList() override;
    QCoro::Task<Result<MaterialEntity>> addMaterial(MaterialEntity material) override;
    QCoro::Task<Result<void>> deleteMaterial(QString materialId) override;
    QCoro::Task<Result<MaterialSaleEntity>> sellMaterial(MaterialSaleEntity sale) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};
