// The payments pull of a centre with 2,000 payers against the in-process fake backend, which
// refuses an address longer than 8 KB with 414 as a real gateway does: the read of the payments,
// with their students' names, and the sync's pull that writes them. It prints the time, the number
// of requests and how many payments came with their student's name; every one should.
//
// Built with the test support (the fake backend, the test environment); run by hand:
//   ./build/benchmarks/payments_pull_benchmark

#include <QElapsedTimer>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/database/app_database.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "core/sync/sync_service.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payments_remote_source.h"
#include "features/payments/data/payments_sync.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/fake_invoices.h"
#include "support/test_environment.h"

namespace {

constexpr const char *centerId = "c1";
constexpr int kPayers = 2'000;
constexpr qsizetype kLongestAddress = 8 * 1024;

class PaymentsPullBenchmark : public ::testing::Test
{
protected:
    PaymentsPullBenchmark()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "students", "centers", "payments" })
            fake.table(name);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.table("centers").insert(
            QJsonObject { { "id", centerId }, { "is_active", true }, { "approval_status", "approved" } });
        fake.setAccessTokenLifetime(365LL * 24 * 3600);
        fake.createUser("owner@center.test", "secret1", QJsonObject { { "center_id", centerId } });
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
        fake.failWhere(
            [](const FakeRequest &request) { return request.rawQuery.size() > kLongestAddress; }, 414);
    }

    int dataRequests() const { return int(fake.requestsTo("", "/rest/v1").size()); }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    FakeInvoices invoices { fake, centerId };
    AppDatabase database { TestEnvironment::tempPath() + "/payments-pull-benchmark.sqlite" };
    SyncService engine { database };
    ConsoleCapture console;
};

} // namespace

TEST_F(PaymentsPullBenchmark, PullOfTwoThousandPayers)
{
    for (int i = 0; i < kPayers; ++i) {
        const QString studentId
            = QStringLiteral("0b7e4c2a-5d1f-4e8a-9c3b-%1").arg(i, 12, 10, QLatin1Char('0'));
        fake.table("students")
            .insert(QJsonObject { { "id", studentId }, { "full_name", QStringLiteral("طالب %1").arg(i) } });
        fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", invoices.invoiceFor(studentId, 1 + i % 3, 2026, centerId) },
                { "amount", 250 }, { "payment_method", "cash" },
                { "paid_at", WireFormats::isoDateTime(clock->now().addSecs(-60 * i)) } });
    }

    fake.clearRequests();
    QElapsedTimer timer;
    timer.start();
    const QList<Payment> payments = await(PaymentsRemoteSource().getPayments(), 600'000);
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    int named = 0;
    for (const Payment &payment : payments)
        named += payment.studentName.isEmpty() ? 0 : 1;
    std::printf("read of %d payments:        %8.1f ms, %d requests, %d with their student's name\n",
        int(payments.size()), readMs, dataRequests(), named);

    fake.clearRequests();
    timer.start();
    const bool pulled = await(PaymentsSync::pull(engine, centerId), 600'000);
    std::printf("pull of the payments:        %8.1f ms, %d requests, %s\n",
        double(timer.nsecsElapsed()) / 1e6, dataRequests(), pulled ? "pulled" : "FAILED");
    EXPECT_EQ(named, kPayers);
    EXPECT_TRUE(pulled);
}
