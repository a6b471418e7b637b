/*
 * Reads and writes materials, their sales and student names in the local database and answers with
 * a Result where an exception would otherwise leave the call. Each operation runs its body inside
 * attempt, which turns whatever is thrown into a Failure under that operation's prefix. The reads
 * ask CenterScope for the current centre, filter by it and turn rows into entities; addMaterial
 * and sellMaterial check their amounts before they touch a table. Selling is the one operation
 * that changes two tables, so it runs in a transaction. Nothing is awaited inside these
 * coroutines: the work of a call runs through in one go.
 */
#include "features/inventory/data/inventory_repository_impl.h"

#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/database/app_database.h"
#include "core/error/app_exceptions.h"
#include "core/error/message_exception.h"
#include "core/error/user_facing_error.h"
#include "core/providers/center_scope.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

// Shared by addMaterial and sellMaterial; the prefix put before it tells which of the two refused.
const QString invalidAmounts = QStringLiteral("Invalid quantity or price");

// The failure of an operation: its prefix and what went wrong, in the program's words.
template<typename T, typename Work> Result<T> attempt(const QString &prefix, Work &&work)
{
    try {
        // A void work has no value to wrap, so it is run first and an empty Success returned. The
        // branch must be chosen at compile time, since the other one does not compile for void.
        if constexpr (std::is_void_v<T>) {
            work();
            return Success<void> {};
        } else {
            return Success<T> { work() };
        }
    } catch (...) {
        // The log keeps the failure's own text; the user reads the program's words.
        Console::print(QStringLiteral("❌ [Inventory] ") + prefix + errorText(std::current_exception()));
        return Failure(prefix + UserFacingError::current());
    }
}

// Zero passes, so a free material is allowed. isfinite is needed for infinity, which would pass
// the second test; NaN fails both.
bool isAmount(double value)
{
    return std::isfinite(value) && value >= 0;
}

// Moves the strings and the time out of the row, so the caller must not read the row afterwards.
MaterialEntity entityOf(Material &&row)
{
    // Description, subject and grade are not kept by the inventory; the flag is always false.
    MaterialEntity material;
    material.id = std::move(row.id);
    material.centerId = std::move(row.centerId);
    material.name = std::move(row.name);
    material.price = row.price;
    material.quantityInStock = row.quantityInStock;
    material.updatedAt = std::move(row.updatedAt);
    return material;
}

// isSynced is not taken from the row and keeps the entity's default, false.
MaterialSaleEntity entityOf(MaterialSale &&row)
{
    MaterialSaleEntity sale;
    sale.id = std::move(row.id);
    sale.centerId = std::move(row.centerId);
    sale.materialId = std::move(row.materialId);
    sale.studentId = std::move(row.studentId);
    sale.quantity = row.quantity;
    sale.totalPrice = row.totalPrice;
    sale.date = std::move(row.date);
    sale.isPaid = row.isPaid;
    sale.updatedAt = std::move(row.updatedAt);
    return sale;
}

} // namespace

InventoryRepositoryImpl::InventoryRepositoryImpl(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<Result<QList<MaterialEntity>>> InventoryRepositoryImpl::getMaterials()
{
    // The body may capture by reference because attempt runs it to its end before it returns.
    co_return attempt<QList<MaterialEntity>>(QStringLiteral("Failed to get materials: "), [&] {
        // Asked for inside the body, so that a missing centre becomes a prefixed Failure and the
        // table is not read.
        const QString centerId = CenterScope::require();
        QList<MaterialEntity> materials;
        m_database->materials().forEach(
            Materials::centerId.equals(centerId),
            [&](Material &&row) { materials.append(entityOf(std::move(row))); }, DateForm::instant);
        return materials;
    });
}

QCoro::Task<Result<QList<MaterialSaleEntity>>> InventoryRepositoryImpl::getMaterialSales()
{
    co_return attempt<QList<MaterialSaleEntity>>(QStringLiteral("Failed to get sales: "), [&] {
        const QString centerId = CenterScope::require();
        QList<MaterialSaleEntity> sales;
        m_database->materialSales().forEach(
            MaterialSales::centerId.equals(centerId),
            [&](MaterialSale &&row) {
                sales.append(entityOf(std::move(row)));
                // Every row holds the centre read: one text for all of them.
                sales.last().centerId = centerId;
            },
            DateForm::instant);
        return sales;
    });
}

QCoro::Task<Result<StudentNames>> InventoryRepositoryImpl::getStudentsList()
{
    co_return attempt<StudentNames>(QStringLiteral("Failed to get students list: "), [&] {
        const QString centerId = CenterScope::require();
        StudentNames names;
        // Only the id and the name of each row are kept, in the order the rows come.
        m_database->students().forEach(Students::centerId.equals(centerId),
            [&](StudentData &&row) { names.emplace_back(std::move(row.id), std::move(row.name)); });
        return names;
    });
}

QCoro::Task<Result<MaterialEntity>> InventoryRepositoryImpl::addMaterial(MaterialEntity material)
{
    co_return attempt<MaterialEntity>(QStringLiteral("Failed to add material: "), [&] {
        // Tested before anything is written: a price of -0.5 or a stock of -1 is refused, a stock
        // of 0 is accepted.
        if (!isAmount(material.price) || material.quantityInStock < 0)
            throw MessageException(invalidAmounts);
        // The parameter is the coroutine's own copy, so the centre filled in here reaches the
        // stored row and the returned material but not the caller's object.
        if (material.centerId.isEmpty())
            material.centerId = CenterScope::require();
        MaterialsCompanion row
            = MaterialsCompanion::insert(material.id, material.centerId, material.name, material.price);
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
        // A quantity below 1 must not get further: subtracting -2 from a stock of 5 would raise it
        // to 7.
        if (sale.quantity < 1 || !isAmount(sale.totalPrice))
            throw MessageException(invalidAmounts);
        // The stock is read inside the transaction, so the check and the subtraction use the value
        // that the update then replaces.
        m_database->transaction([&] {
            const Material material
                = m_database->materials().selectOne(Materials::id.equals(sale.materialId));
            // The last copies may be sold: with 5 in stock a sale of 5 leaves 0, while a sale of 6
            // throws before either write.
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
            // Comes after the stock change, yet an exception here leaves the transaction's body
            // too, so the lowered stock does not stay without its sale.
            m_database->materialSales().insert(row);
        });
        return sale;
    });
}
