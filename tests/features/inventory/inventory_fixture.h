#pragma once

#include <memory>

#include "core/database/app_database.h"
#include "features/inventory/data/inventory_repository_impl.h"
#include "features/payments/payments_fixture.h"
#include "support/await.h"

// The payments fixture (the real client against the fake backend, a real database file and a
// sync engine) with the inventory's repository over that database: centre "c1" has the students
// st1 (منى) and st2 (كريم), centre "c2" the student st9.
class InventoryDataTest : public PaymentsDataTest
{
public:
    InventoryDataTest()
    {
        addStudent("st1", centerId, "منى");
        addStudent("st2", centerId, "كريم");
        addStudent("st9", "c2", "طالب آخر");
    }

    void addStudent(const QString &id, const QString &center, const QString &name)
    {
        StudentsCompanion row;
        row.id = id;
        row.centerId = center;
        row.name = name;
        row.phone = QStringLiteral("01012345678");
        row.stage = QStringLiteral("الصف الأول الثانوي");
        row.status = QStringLiteral("active");
        row.isSynced = true;
        database->students().insertOrReplace(row);
    }

    static MaterialEntity material(const QString &id, qint64 stock, double price = 40, const QString &center = centerId)
    {
        MaterialEntity m;
        m.id = id;
        m.centerId = center;
        m.name = QStringLiteral("مذكرة ") + id;
        m.price = price;
        m.quantityInStock = stock;
        m.updatedAt = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
        return m;
    }

    static MaterialSaleEntity sale(const QString &id, const QString &materialId, qint64 quantity, bool paid = true,
                                   const QString &studentId = "st1")
    {
        MaterialSaleEntity s;
        s.id = id;
        s.centerId = centerId;
        s.materialId = materialId;
        s.studentId = studentId;
        s.quantity = quantity;
        s.totalPrice = 40.0 * double(quantity);
        s.date = QDateTime(QDate(2026, 1, 14), QTime(11, 30));
        s.updatedAt = s.date;
        s.isPaid = paid;
        return s;
    }

    qint64 stockOf(const QString &id) const
    {
        return database->materials().selectOne(Materials::id.equals(id)).quantityInStock;
    }

    std::shared_ptr<InventoryRepositoryImpl> repository = std::make_shared<InventoryRepositoryImpl>(database);
};
