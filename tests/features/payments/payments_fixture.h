#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/database/app_database.h"
#include "core/offline/network_monitor.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/service_locator.h"
#include "shared/models/models.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_invoices.h"
#include "support/ids_of.h"
#include "support/qt_printers.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// The real backend client against the fake backend, signed in as the owner of centre "c1"; a real
// database file and a sync engine in the service locator; the test clock (15 January 2026, 10:00,
// moved by the tests; sessions last a year so a test may jump months ahead). The invoice
// procedures behave as the backend's: one invoice per student, centre, month and year; a payment
// is one invoice_payments row; every call is recorded.
class PaymentsDataTest : public ::testing::Test
{
public:
    static constexpr const char *centerId = "c1";

    PaymentsDataTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "students", "parents",
                 "student_enrollments", "notifications", "expenses", "centers" })
            fake.table(name);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("students", "parent_id", "parents");
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        invoices.shapeAnswer = [this](QJsonObject &answer, const QString &) {
            answer.insert("student_name", QStringLiteral("منى"));
            if (!invoiceItems.isEmpty())
                answer.insert("items", invoiceItems);
        };

        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        ownerId = fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));

        database = std::make_shared<AppDatabase>(TestEnvironment::tempPath() + "/payments.sqlite");
        ServiceLocator::instance().registerSingleton<AppDatabase>(database);
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
    }

    static QDateTime at(int year, int month, int day, int hour = 10)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0));
    }

    // A payment of the backend: an invoice of `month`/2026 for the student and one payment on it.
    QString addBackendPayment(const QString &studentId, double amount, const QDateTime &paidAt, int month = 1,
        const QString &center = centerId)
    {
        const QString invoiceId = invoices.invoiceFor(studentId, month, 2026, center);
        return fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", amount },
                { "payment_method", "cash" }, { "paid_at", WireFormats::isoDateTime(paidAt) } })
            .value("id")
            .toString();
    }

    QList<SyncOperation> queued() const { return sync->queue().operations(); }

    // Requests that reached the backend's tables or procedures (sign-in and the like left out).
    int dataRequests() const { return int(fake.requestsTo("", "/rest/v1").size()); }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    QString ownerId;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<SyncService> sync;
    // get_or_create_student_invoice names the student منى and lists `invoiceItems` when there are any.
    FakeInvoices invoices { fake, centerId };
    QJsonArray invoiceItems;
    ConsoleCapture console;
};
