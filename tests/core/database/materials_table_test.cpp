/*
 * Plays sales against a material with five in stock to check that stock and sales change together
 * or not at all. A sale reads the stock, lowers it and inserts its own row in one transaction, so
 * an exception at any step must leave both tables as they were. The remaining tests cover
 * replacing a material, deleting one that has sales, and the range of the paid flag.
 */
#include "core/database/materials_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/database_test_fixture.h"
#include "core/database/material_sales_table.h"

namespace {

// A sale as the inventory records it: the stock check, the stock update and the sale, in one
// transaction.
void sell(AppDatabase &db, const MaterialSalesCompanion &sale)
{
    // A missing material or too little stock throws before anything is written. A failing sale
    // insert comes after the stock update, so only the rollback can undo that update.
    db.transaction([&] {
        const Material material = db.materials().selectOne(Materials::id.equals(sale.materialId.value()));
        if (material.quantityInStock < sale.quantity.value())
            throw std::runtime_error("Not enough quantity in stock");
        MaterialsCompanion stock;
        stock.quantityInStock = material.quantityInStock - sale.quantity.value();
        stock.updatedAt = QDateTime::currentDateTime();
        db.materials().update(stock, Materials::id.equals(material.id));
        db.materialSales().insert(sale);
    });
}

// The total is 40.0 for each piece, the same figure SetUp gives m1, so a quantity of 2 makes 80.0.
MaterialSalesCompanion saleOf(const QString &id, qint64 quantity)
{
    return MaterialSalesCompanion::insert(id, "c1", "m1", "st1", quantity, 40.0 * double(quantity));
}

class MaterialsTableTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        MaterialsCompanion notes = MaterialsCompanion::insert("m1", "c1", "Grammar notes", 40.0);
        notes.quantityInStock = 5;
        db.materials().insertOrReplace(notes);
    }

    qint64 stock() { return db.materials().selectOne(Materials::id.equals("m1")).quantityInStock; }
};

} // namespace

TEST_F(MaterialsTableTest, SaleOfTheWholeStockLeavesZero)
{
    sell(db, saleOf("ms1", 5));
    EXPECT_EQ(stock(), 0);
    EXPECT_EQ(db.materialSales().count(), 1);
}

TEST_F(MaterialsTableTest, SaleBeyondTheStockWritesNothing)
{
    EXPECT_THROW(sell(db, saleOf("ms1", 6)), std::runtime_error);
    EXPECT_EQ(stock(), 5);
    EXPECT_EQ(db.materialSales().count(), 0);

    MaterialSalesCompanion unknown = saleOf("ms2", 1);
    // The exception comes from selectOne finding no row, so the type differs from the
    // runtime_error of a short stock.
    unknown.materialId = "gone";
    EXPECT_THROW(sell(db, unknown), DatabaseException) << "no such material";
    EXPECT_EQ(db.materialSales().count(), 0);
}

TEST_F(MaterialsTableTest, SaleWithAStoredIdUndoesItsStockUpdate)
{
    sell(db, saleOf("ms1", 1));
    // The first sale leaves 4. The second passes the stock check and lowers the stock to 2, then
    // fails on the stored id ms1, and the rollback brings back 4.
    EXPECT_THROW(sell(db, saleOf("ms1", 2)), DatabaseException);
    EXPECT_EQ(stock(), 4);
    EXPECT_EQ(db.materialSales().count(), 1);
}

TEST_F(MaterialsTableTest, InsertOrReplaceWritesTheWholeMaterialAnew)
{
    // Gives the three columns values that the replacement leaves unset, so each one must visibly
    // fall back to null or false.
    db.execute("UPDATE materials SET description = 'old', grade_level = 'grade 3', is_synced = 1");
    MaterialsCompanion renamed = MaterialsCompanion::insert("m1", "c1", "Grammar notes 2", 45.0);
    renamed.quantityInStock = 9;
    db.materials().insertOrReplace(renamed);

    const Material material = db.materials().selectOne(Materials::id.equals("m1"));
    EXPECT_EQ(material.name, "Grammar notes 2");
    EXPECT_EQ(material.quantityInStock, 9);
    EXPECT_EQ(material.description, std::nullopt);
    EXPECT_EQ(material.gradeLevel, std::nullopt);
    EXPECT_FALSE(material.isSynced);
    EXPECT_EQ(db.materials().count(), 1);
}

TEST_F(MaterialsTableTest, DeletingAMaterialKeepsItsSales)
{
    sell(db, saleOf("ms1", 2));
    // The sale keeps its material id as a plain value, so it can still be read after the material
    // it names is gone.
    db.materials().deleteWhere(Materials::id.equals("m1"));
    const MaterialSale sale = db.materialSales().selectOne(MaterialSales::id.equals("ms1"));
    EXPECT_EQ(sale.materialId, "m1");
    EXPECT_EQ(sale.totalPrice, 80.0);
}

TEST_F(MaterialsTableTest, PaidFlagIsHeldToZeroOrOne)
{
    MaterialSalesCompanion unpaid = saleOf("ms1", 1);
    unpaid.isPaid = false;
    db.materialSales().insert(unpaid);
    EXPECT_FALSE(db.materialSales().selectOne(MaterialSales::id.equals("ms1")).isPaid);
    EXPECT_THROW(db.execute("UPDATE material_sales SET is_paid = 2"), DatabaseException);
}
