/*
 * Builds the whole environment of the inventory data tests in the constructor, so each test gets a
 * fresh fixture. Helpers make entities with fixed dates and prices, which lets a test compare
 * whole objects after reading them back. Others look straight into the tables, the sync queue and
 * the requests received, so that a test can check the repository without trusting its own answers.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "features/inventory/data/inventory_repository_impl.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_invoices.h"
#include "support/qt_printers.h"
#include "support/test_environment.h"

// The real client against the fake backend, signed in as the owner of centre "c1" whose invoice
// procedures behave as the backend's; a real database file and a sync engine in the service
// locator; the inventory's repository over that database. Centre "c1" has the students st1 (منى)
// and st2 (كريم), centre "c2" the student st9.
class InventoryDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    InventoryDataTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "students", "parents",
                 "student_enrollments", "notifications", "expenses", "centers" })
            fake.table(name);
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        // Set before signing in, because the token is issued there. 365 × 24 × 3600 gives
        // 31,536,000 seconds, one year.
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
        // The locator gets the same shared objects that the fixture holds, so code that fetches
        // its database there and a test that reads the member see the same rows.
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        addStudent("st1", centerId, "منى");
        addStudent("st2", centerId, "كريم");
        addStudent("st9", "c2", "طالب آخر");
    }

    void addStudent(const QString &id, const QString &center, const QString &name)
    {
        // Inserted or replaced by id, so adding a student twice overwrites the first row instead
        // of failing.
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

    // The centre defaults to the owner's. The fixed update time is what makes two calls with the
    // same arguments compare equal.
    static MaterialEntity material(
        const QString &id, qint64 stock, double price = 40, const QString &center = centerId)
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

    // The total is always 40 per copy, whatever the material costs: 2 copies give 80, and a
    // negative quantity gives a negative total. A material with another price therefore needs its
    // total set by hand.
    static MaterialSaleEntity sale(const QString &id, const QString &materialId, qint64 quantity,
        bool paid = true, const QString &studentId = "st1")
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

    // Goes to the table and not through the repository, so it finds the row whatever centre is
    // chosen at the moment.
    qint64 stockOf(const QString &id) const
    {
        return database->materials().selectOne(Materials::id.equals(id)).quantityInStock;
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }
    // Requests that reached the backend's tables or procedures (sign-in and the like left out).
    int dataRequests() const { return int(fake.requestsTo("", "/rest/v1").size()); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The fake backend comes before the client and invoices that receive it, and the
    // database before the sync service and the repository. The constructor body runs after all of
    // them exist.
    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    std::shared_ptr<AppDatabase> database
        = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/inventory.sqlite");
    std::shared_ptr<SyncService> sync = std::make_shared<SyncService>(*database);
    FakeInvoices invoices { fake, centerId };
    ConsoleCapture console;
    std::shared_ptr<InventoryRepositoryImpl> repository = std::make_shared<InventoryRepositoryImpl>(database);
};
