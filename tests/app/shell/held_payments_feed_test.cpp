#include "app/shell/held_payments_feed.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include "app/app_scope.h"
#include "core/l10n/clock_text.h"
#include "core/routing/app_router.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_repository.h"
#include "platform/clock.h"
#include "support/await.h"
#include "support/fake_invoices.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

namespace {

// The program's screens over the fake backend, signed in to centre "c1", with the backend's
// invoices and a student "منى" on this machine.
class HeldPaymentsFeedTest : public ScreenTest
{
protected:
    HeldPaymentsFeedTest()
    {
        for (const char *table : { "invoice_payments", "student_invoices" })
            fake.table(table);
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        signInToCentre(centre);
        const QDateTime now = Clock::instance().now();
        database->students().insert(StudentData { "s1", centre, "منى", "01000000001", {}, {}, {}, "",
            "الصف الأول الثانوي", "active", now, {}, true, now });
    }

    // A payment of `amount` on the student's invoice whose send is lost, while another program's
    // payment of the same amount stands on the invoice: it waits for the user's say.
    Payment holdAPayment(double amount)
    {
        const QDateTime now = Clock::instance().now();
        const QString invoiceId = invoices.invoiceFor("s1", now.date().month(), now.date().year());
        fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", amount },
                { "payment_method", "cash" }, { "paid_at", WireFormats::isoDateTime(now) } });
        fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0);
        PaymentRepository &payments = scope->paymentRepository();
        const InvoicePaymentOutcome outcome = await(payments.addPaymentToInvoice(invoiceId, "s1",
            QDate(now.date().year(), now.date().month(), 1), QStringLiteral("cash"), amount));
        fake.clearRouteRules();
        EXPECT_EQ(outcome, InvoicePaymentOutcome::awaitingDecision);
        for (const Payment &held : payments.paymentsAwaitingDecision()) {
            if (held.paidAmount == amount)
                return held;
        }
        ADD_FAILURE() << "no payment of " << amount << " waits for the user";
        return {};
    }

    static inline const QString centre = QStringLiteral("c1");
    FakeInvoices invoices { fake, centre };
};

} // namespace

// The dashboard names each payment held for the user's say (student, amount, time) above its
// figures and opens the fee desk where it is decided; decided, the notice goes.
TEST_F(HeldPaymentsFeedTest, TheDashboardNamesEachHeldPaymentAndOpensTheFeeDesk)
{
    open(QStringLiteral("/"));
    auto *notice = find<HeldPaymentsNotice>(QStringLiteral("heldPaymentsNotice"));
    EXPECT_FALSE(notice->isVisible()) << "nothing waits yet";

    const Payment first = holdAPayment(70);
    const Payment second = holdAPayment(120);
    ASSERT_FALSE(first.id.isEmpty());
    ASSERT_FALSE(second.id.isEmpty());
    ASSERT_TRUE(drive([&] { return notice->isVisible() && notice->text().contains("120.0"); }));
    const QString told = notice->text();
    EXPECT_TRUE(told.startsWith(QStringLiteral("2 دفعات بانتظار قرارك"))) << told.toStdString();
    for (const Payment &payment : { first, second }) {
        EXPECT_TRUE(told.contains(QStringLiteral("منى • ") + WireFormats::realText(payment.amount)
            + QStringLiteral(" ج.م • ") + ClockText::of(*payment.paidDate)))
            << told.toStdString();
    }

    click("heldPaymentsOpen");
    EXPECT_TRUE(drive([&] { return router->location() == QStringLiteral("/quick-collection"); }))
        << router->location().toStdString();

    for (const Payment &payment : { first, second })
        scope->paymentRepository().dropAwaitingPayment(payment.id);
    open(QStringLiteral("/"));
    EXPECT_FALSE(shown(QStringLiteral("heldPaymentsNotice"))) << "decided, nothing is named";
}
