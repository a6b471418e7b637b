/*
 * Pins the text form, the JSON form, equality and hashing of the material and sale entities. The
 * expected strings are compared in full for a material, so adding, renaming or reordering a field
 * means changing them here too.
 */
#include "features/inventory/domain/material_entity.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// One argument sets both times, so two sales built from different dates differ in both. The paid
// flag stays at its default, which is true, as the equality test relies on.
MaterialSaleEntity saleAt(const QDateTime &date)
{
    MaterialSaleEntity sale;
    sale.id = "ms1";
    sale.centerId = "c1";
    sale.materialId = "m1";
    sale.studentId = "st1";
    sale.quantity = 2;
    sale.totalPrice = 80.5;
    sale.date = date;
    sale.updatedAt = date;
    return sale;
}

} // namespace

TEST(MaterialEntity, TextAndJsonFormsNameEveryFieldInOrder)
{
    // Description, subject and grade are left unset, so both forms must write them as null and not
    // leave them out.
    MaterialEntity material;
    material.id = "m1";
    material.centerId = "c1";
    material.name = "Grammar";
    material.price = 40.5;
    material.quantityInStock = 7;
    material.updatedAt = QDateTime(QDate(2026, 1, 15), QTime(10, 0));

    EXPECT_EQ(material.toString(),
        "MaterialEntity(id: m1, centerId: c1, name: Grammar, description: null, price: 40.5, "
        "quantityInStock: 7, subjectId: null, gradeLevel: null, isSynced: false, "
        "updatedAt: 2026-01-15T10:00:00.000)");
    // The keys are in alphabetical order because QJsonObject sorts them, unlike the text form
    // above, which follows its own order.
    EXPECT_EQ(QJsonDocument(material.toJson()).toJson(QJsonDocument::Compact),
        R"({"centerId":"c1","description":null,"gradeLevel":null,"id":"m1","isSynced":false,"name":"Grammar",)"
        R"("price":40.5,"quantityInStock":7,"subjectId":null,"updatedAt":"2026-01-15T10:00:00.000"})");
    EXPECT_TRUE(saleAt(material.updatedAt)
                    .toString()
                    .startsWith("MaterialSaleEntity(id: ms1, centerId: c1, materialId: m1"));
    EXPECT_EQ(saleAt(material.updatedAt).toJson().value("date").toString(), "2026-01-15T10:00:00.000");
}

TEST(MaterialEntity, EqualityComparesEveryFieldAndTimesAsInstants)
{
    const QDateTime local(QDate(2026, 1, 15), QTime(10, 0));
    const MaterialSaleEntity sale = saleAt(local);
    EXPECT_EQ(sale, saleAt(local.toUTC())) << "the same instant";
    // Equal sales need equal hashes, or a hashed container would treat one sale in local time and
    // in UTC as two.
    EXPECT_EQ(qHash(sale), qHash(saleAt(local.toUTC())));
    MaterialSaleEntity unpaid = sale;
    unpaid.isPaid = false;
    EXPECT_NE(sale, unpaid);
    EXPECT_NE(sale, saleAt(local.addSecs(1)));
}
