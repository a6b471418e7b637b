#include "features/inventory/data/inventory_repository_impl.h"

#include <cmath>
#include <exception>
#include <type_traits>

#include "core/database/app_database.h"
#include "core/error/message_exception.h"
#include "platform/clock.h"

namespace {

const QString invalidAmounts = QStringLiteral("Invalid quantity or price");

// The failure of an operation: its prefix and the text form of what went wrong.
template<typename T, typename Work> Result<T> attempt(const QString &prefix, Work &&work)
{
    try {
        if constexpr (std::is_void_v<T>) {
            work();
            return Success<void>{};
        } else {
            return Success<T>{work()};
        }
    } catch (const std::exception &error) {
        return Failure(prefix + QString::fromUtf8(error.what()));
    } catch (...) {
        return Failure(prefix + QStringLiteral("Unknown error"));
    }
}

bool isAmount(double value)
{
    return std::isfinite(value) && value >= 0;
}

MaterialEntity entityOf(const Material &row)
{
    // Description, subject and grade are not kept by the inventory; the flag is always false.
    MaterialEntity material;
    material.id = row.id;
    material.centerId = row.centerId;
    material.name = row.name;
    material.price = row.price;
    material.quantityInStock = row.quantityInStock;
    material.updatedAt = row.updatedAt;
    return material;
}

MaterialSaleEntity entityOf(const MaterialSale &row)
{
    MaterialSaleEntity sale;
    sale.id = row.id;
    sale.centerId = row.centerId;
    sale.materialId = row.materialId;
    sale.studentId = row.studentId;
    sale.quantity = row.quantity;
    sale.totalPrice = row.totalPrice;
    sale.date = row.date;
    sale.isPaid = row.isPaid;
    sale.updatedAt = row.updatedAt;
    return sale;
}

} // namespace

InventoryRepositoryImpl::InventoryRepositoryImpl(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<Result<QList<MaterialEntity>>> InventoryRepositoryImpl::getMaterials(QString centerId)
{
    co_return attempt<QList<MaterialEntity>>(QStringLiteral("Failed to get materials: "), [&] {
        QList<MaterialEntity> materials;
        const QList<Material> rows = m_database->materials().select(Materials::centerId.equals(centerId));
        materials.reserve(rows.size());
        for (const Material &row : rows)
            materials.append(entityOf(row));
        return materials;
    });
}

QCoro::Task<Result<QList<MaterialSaleEntity>>> InventoryRepositoryImpl::getMaterialSales(QString centerId)
{
    co_return attempt<QList<MaterialSaleEntity>>(QStringLiteral("Failed to get sales: "), [&] {
        QList<MaterialSaleEntity> sales;
        const QList<MaterialSale> rows = m_database->materialSales().select(MaterialSales::centerId.equals(centerId));
        sales.reserve(rows.size());
        for (const MaterialSale &row : rows)
            sales.append(entityOf(row));
        return sales;
    });
}

QCoro::Task<Result<StudentNames>> InventoryRepositoryImpl::getStudentsList(QString centerId)
{
    co_return attempt<StudentNames>(QStringLiteral("Failed to get students list: "), [&] {
        StudentNames names;
        for (const StudentData &row : m_database->students().select(Students::centerId.equals(centerId)))
            names.emplace_back(row.id, row.name);
        return names;
    });
}

QCoro::Task<Result<MaterialEntity>> InventoryRepositoryImpl::addMaterial(MaterialEntity material)
{
    co_return attempt<MaterialEntity>(QStringLiteral("Failed to add material: "), [&] {
        if (!isAmount(material.price) || material.quantityInStock < 0)
            throw MessageException(invalidAmounts);
        MaterialsCompanion row =
            MaterialsCompanion::insert(material.id, material.centerId, material.name, material.price);
        row.quantityInStock = material.quantityInStock;
        row.updatedAt = material.updatedAt;
        m_database->materials().insertOrReplace(row);
        return material;
    });
}

QCoro::Task<Result<void>> InventoryRepositoryImpl::deleteMaterial(QString materialId)
{
    co_return attempt<void>(QStringLiteral("Failed to delete material: "),
                            [&] { m_database->materials().deleteWhere(Materials::id.equals(materialId)); });
}

QCoro::Task<Result<MaterialSaleEntity>> InventoryRepositoryImpl::sellMaterial(MaterialSaleEntity sale)
{
    co_return attempt<MaterialSaleEntity>(QStringLiteral("Failed to process sale: "), [&] {
        if (sale.quantity < 1 || !isAmount(sale.totalPrice))
            throw MessageException(invalidAmounts);
        m_database->transaction([&] {
            const Material material = m_database->materials().selectOne(Materials::id.equals(sale.materialId));
            if (material.quantityInStock < sale.quantity)
                throw MessageException(QStringLiteral("Not enough quantity in stock"));
            MaterialsCompanion stock;
            stock.quantityInStock = material.quantityInStock - sale.quantity;
            stock.updatedAt = Clock::instance().now();
            m_database->materials().update(stock, Materials::id.equals(material.id));

            MaterialSalesCompanion row = MaterialSalesCompanion::insert(
                sale.id, sale.centerId, sale.materialId, sale.studentId, sale.quantity, sale.totalPrice);
            row.date = sale.date;
            row.isPaid = sale.isPaid;
            row.updatedAt = sale.updatedAt;
            m_database->materialSales().insert(row);
        });
        return sale;
    });
}
