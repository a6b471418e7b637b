/*
 * Puts the invoice screen's bloc through loading, moving between months, paying and recalculating,
 * and checks that the user is told what became of each payment. Events go in mostly through send,
 * which also waits for the work to settle; the bloc calls the real repositories, these call the
 * fake backend, and the tests compare state, notices, procedure calls and stored payments. Paying
 * and recalculating act on the invoice held in the state, so one has to be loaded first. The
 * lost-reply tests differ in whether the payment was booked before the reply failed and whether
 * the backend can still be asked.
 */
#include "features/payments/bloc/smart_invoice_bloc.h"

#include <QTest>
#include <QTimer>

#include "core/l10n/app_strings.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/payments_fixture.h"
#include "features/students/data/students_repository.h"
#include "support/fake_students_roster.h"
#include "support/real_time_limit.h"

namespace {

// The invoice screen's state holder for student "s1" over the real repositories, the backend's
// invoice procedures on the fake backend and a temporary database, online, signed in to centre
// "c1"; on 15 January 2026. Its notices are recorded.
class SmartInvoiceBlocTest : public PaymentsDataTest
{
protected:
    SmartInvoiceBlocTest()
    {
        // The screen's texts in the program's first language.
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
        TestEnvironment::setOnline(true);
        // A fixed summary, 1500 - 900 = 600, which stays the same whatever is paid in a test.
        fake.registerProcedure("get_student_balance_summary", [](const FakeCall &) -> FakeReply {
            return QJsonObject { { "total_due", 1500 }, { "total_paid", 900 }, { "balance", 600 } };
        });
        FakeStudentsRoster::addStudent(
            fake, "s1", "منى", centerId, {}, QJsonObject { { "phone", "01011112222" } });
        QObject::connect(
            &bloc, &SmartInvoiceBloc::notice, [this](const QString &message, InvoiceNoticeKind kind) {
                notices.append({ message, kind });
            });
    }

    ~SmartInvoiceBlocTest() override { AppStrings::setCurrentLocale(previousLocale); }

    void send(SmartInvoiceEvent event)
    {
        bloc.add(std::move(event));
        waitUntilLoaded();
    }
    // The end of loading is not enough: answers still on their way are awaited and queued events
    // delivered, so late replies and their notices are in before the caller checks anything.
    void waitUntilLoaded()
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        QCoreApplication::processEvents();
    }
    QString shownInvoiceId() const
    {
        return bloc.state().invoice ? bloc.state().invoice->invoiceId : QString();
    }

    struct Notice
    {
        QString message;
        InvoiceNoticeKind kind;
        bool operator==(const Notice &) const = default;
    };

    const QLocale previousLocale = AppStrings::currentLocale();
    PaymentRepository payments { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    // Built after the repositories it is given and destroyed before them, by the order of
    // declaration.
    SmartInvoiceBloc bloc { payments, students, "s1" };
    QList<Notice> notices;
};

} // namespace

TEST_F(SmartInvoiceBlocTest, LoadsTheMonthShownAndOnlyTheNewestOfTwoOverlappingLoadsIsKept)
{
    // The month shown is set on construction, before anything is loaded.
    EXPECT_EQ(bloc.state().month, 1);
    EXPECT_EQ(bloc.state().year, 2026);
    send(LoadInvoice {});
    EXPECT_EQ(shownInvoiceId(), "inv-s1-2026-1");
    EXPECT_EQ(bloc.state().balance->balance, 600);
    EXPECT_FALSE(bloc.state().error);

    // The answer for February is held back until December's has been shown.
    const std::shared_ptr<FakeGate> february
        = fake.holdRoute("POST", "/rest/v1/rpc/get_or_create_student_invoice", 1);
    // The state moves to February before its answer is in, so the next move counts from there: 2 -
    // 2 gives month 0, which becomes December 2025.
    bloc.add(MoveInvoiceMonth { 1 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return february->waiting() == 1; }, RealTimeLimit::of(5000)));
    EXPECT_TRUE(bloc.state().isLoading);
    EXPECT_EQ(bloc.state().month, 2);
    bloc.add(MoveInvoiceMonth { -2 });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(bloc.state().month, 12);
    EXPECT_EQ(bloc.state().year, 2025);
    EXPECT_EQ(shownInvoiceId(), "inv-s1-2025-12");
    february->release();
    // Loading is already over here, so it is the wait for outstanding answers that lets February's
    // reply arrive and be ignored.
    waitUntilLoaded();
    EXPECT_EQ(shownInvoiceId(), "inv-s1-2025-12") << "the older answer came last and was dropped";
}

TEST_F(SmartInvoiceBlocTest, APaymentIsToldAsItEndedAndTheInvoiceIsReadAgainOnlyAfterASuccess)
{
    send(LoadInvoice {});
    const QString offline = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");
    const struct
    {
        const char *name;
        // Run after the invoice has been loaded online and just before the payment, so only the
        // payment meets the failure.
        std::function<void()> arrange;
        // The notice's start and a part of it (the program's words for the backend's refusal).
        Notice told;
        QString detail;
        // A running total: the accepted payment stays stored, and the two failures add none to it.
        int paymentsStored;
    } cases[] = {
        { "accepted", [] {}, { "تم تسجيل دفعة 350 ج بنجاح", InvoiceNoticeKind::success }, {}, 1 },
        { "refused",
            [this] {
                fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 400,
                    QJsonObject { { "code", "P0001" }, { "message", "Invoice is closed" } }, 1);
            },
            { "فشل تسجيل الدفعة: ", InvoiceNoticeKind::failure },
            "رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.", 1 },
        { "offline", [] { TestEnvironment::setOnline(false); },
            { "فشل تسجيل الدفعة: " + offline, InvoiceNoticeKind::failure }, {}, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        c.arrange();
        const qsizetype reads = invoices.invoiceCalls.size();
        // The notice gives 350 for 350.75: the fraction is cut off, not rounded up to 351.
        send(PayInvoice { "visa", 350.75 });
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        EXPECT_TRUE(notices[0].message.contains(c.detail)) << qPrintable(notices[0].message);
        EXPECT_EQ(fake.table("invoice_payments").count(), c.paymentsStored);
        // Both sides must agree: a success adds at least one invoice read, a failure adds none.
        EXPECT_EQ(invoices.invoiceCalls.size() > reads, c.told.kind == InvoiceNoticeKind::success);
        EXPECT_EQ(shownInvoiceId(), "inv-s1-2026-1") << "the invoice stays shown";
        TestEnvironment::setOnline(true);
    }
    EXPECT_TRUE(console.lines().contains("   📄 Invoice ID: inv-s1-2026-1"));
    EXPECT_TRUE(sync->queue().operations().isEmpty()) << "invoice changes are never queued";
}

TEST_F(SmartInvoiceBlocTest, APaymentWhoseReplyIsLostIsLookedUpByItsOwnIdBeforeItIsTold)
{
    send(LoadInvoice {});
    // The backend books the payment and only the reply is lost, so sending it again would be
    // wrong.
    fake.failAfterWork("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, 1);
    send(PayInvoice { "cash", 250 });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], (Notice { "تم تسجيل دفعة 250 ج رغم انقطاع الرد", InvoiceNoticeKind::success }));
    ASSERT_EQ(invoices.addCalls.size(), 1) << "nothing was sent again";
    const QString paymentId = invoices.addCalls[0].value("p_payment_id").toString();
    EXPECT_FALSE(paymentId.isEmpty()) << "the desk sends its own payment id";
    EXPECT_TRUE(fake.table("invoice_payments").find("id", paymentId));
    EXPECT_TRUE(payments.paymentsAwaitingDecision().isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(SmartInvoiceBlocTest, AnotherDesksLikePaymentIsNeverTakenForOneWhoseReplyWasLost)
{
    send(LoadInvoice {});
    // Another desk took the same amount by the same method on this invoice a moment ago.
    fake.table("invoice_payments")
        .insert(QJsonObject { { "id", "other-desk" }, { "invoice_id", "inv-s1-2026-1" }, { "amount", 250 },
            { "payment_method", "visa" }, { "paid_at", WireFormats::isoDateTime(Clock::instance().now()) } });
    // This desk's request is lost before the backend did anything.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, QJsonValue(), 1);
    // Same amount and method as the other desk's row, so a lookup by those two would wrongly
    // report success; only the id can show that this payment is not there.
    send(PayInvoice { "visa", 250 });

    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, InvoiceNoticeKind::failure);
    EXPECT_TRUE(notices[0].message.contains("«دفعات بانتظار قرارك»")) << qPrintable(notices[0].message);
    EXPECT_EQ(fake.table("invoice_payments").count(), 1) << "nothing booked for this desk yet";
    const QList<Payment> awaiting = payments.paymentsAwaitingDecision();
    ASSERT_EQ(awaiting.size(), 1) << "the payment waits for the user's say";
    EXPECT_EQ(awaiting[0].paidAmount, 250);
    EXPECT_EQ(awaiting[0].studentId, "s1");
    ASSERT_EQ(bloc.state().pendingHere.size(), 1) << "shown on its invoice as taken here, unconfirmed";
    // The same payment is seen in two places, the repository's waiting list and the bloc's state,
    // and the shared id ties them together.
    EXPECT_EQ(bloc.state().pendingHere[0].payment.id, awaiting[0].id);
    EXPECT_TRUE(bloc.state().pendingHere[0].awaitsDecision);

    // The user says it was not booked: it goes under its own id, to the invoice it was put on, by
    // the method the user chose.
    await(payments.sendAwaitingPayment(awaiting[0].id));
    const std::optional<QJsonObject> booked = fake.table("invoice_payments").find("id", awaiting[0].id);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->value("invoice_id").toString(), "inv-s1-2026-1");
    EXPECT_EQ(booked->value("payment_method").toString(), "visa");
    // The other desk's row and this one: equal amounts stay two payments.
    EXPECT_EQ(fake.table("invoice_payments").count(), 2);
    EXPECT_TRUE(payments.paymentsAwaitingDecision().isEmpty());
    // The pending entry is checked after a fresh load, since the payment was sent through the
    // repository and not through the bloc.
    send(LoadInvoice {});
    EXPECT_TRUE(bloc.state().pendingHere.isEmpty());
}

// The backend keeps no payment id and the reply of the call that named it is lost: the payment is
// not dropped but found unbooked on the invoice and sent once more, and the user is told it was
// recorded. Should the backend go away before it can be looked up, it stays on the invoice as
// pending on this machine.
TEST_F(SmartInvoiceBlocTest, APaymentWhoseFirstReplyIsLostIsRecordedOnceOrShownPending)
{
    invoices.takesPaymentId = false;
    send(LoadInvoice {});
    fake.failAfterWork("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, 1);
    send(PayInvoice { "cash", 70 });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], (Notice { "تم تسجيل دفعة 70 ج رغم انقطاع الرد", InvoiceNoticeKind::success }));
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_TRUE(bloc.state().pendingHere.isEmpty());

    notices.clear();
    fake.failAfterWork("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, 1);
    // Going away is put off to a later turn of the event loop so that the request being received
    // is still dealt with; the lookup after it then meets a backend that is gone.
    const QMetaObject::Connection goingAway
        = QObject::connect(&fake, &FakeBackend::requestReceived, &fake, [this](const FakeRequest &request) {
              if (request.path == QLatin1String("/rest/v1/rpc/add_payment_to_invoice"))
                  QTimer::singleShot(0, &fake, [this] { fake.goAway(); });
          });
    send(PayInvoice { "cash", 30 });
    // Disconnected here, or a later payment request would send the backend away again.
    QObject::disconnect(goingAway);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, InvoiceNoticeKind::failure);
    // The notice tells the user not to repeat the payment: it is still queued, and a repeat would
    // be a second payment.
    EXPECT_TRUE(notices[0].message.contains("فلا تكررها")) << qPrintable(notices[0].message);
    ASSERT_EQ(bloc.state().pendingHere.size(), 1);
    EXPECT_EQ(bloc.state().pendingHere[0].payment.paidAmount, 30);
    // No decision is asked of the user, unlike in the test with the other desk: this payment is
    // left to the sync.
    EXPECT_FALSE(bloc.state().pendingHere[0].awaitsDecision);
    EXPECT_EQ(sync->queue().operations().size(), 1) << "the sync sends it once the backend is back";
    fake.comeBack();
}

TEST_F(SmartInvoiceBlocTest, ABackendWhoseProcedureTakesNoPaymentIdGetsThePaymentWithoutOne)
{
    invoices.takesPaymentId = false;
    send(LoadInvoice {});
    send(PayInvoice { "cash", 120 });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], (Notice { "تم تسجيل دفعة 120 ج بنجاح", InvoiceNoticeKind::success }));
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    // The first call offers an id and is not accepted; the second leaves it out. Two calls, yet
    // one stored payment.
    ASSERT_EQ(invoices.addCalls.size(), 2);
    EXPECT_TRUE(invoices.addCalls[0].contains("p_payment_id"));
    EXPECT_FALSE(invoices.addCalls[1].contains("p_payment_id"));
}

TEST_F(SmartInvoiceBlocTest, AnInvoiceThatCannotBeReadIsAnErrorAndAChangeWithoutOneIsRefused)
{
    TestEnvironment::setOnline(false);
    send(LoadInvoice {});
    EXPECT_EQ(bloc.state().error, SmartInvoiceBloc::offlineMessage) << "an empty answer is no invoice";
    EXPECT_FALSE(bloc.state().invoice);

    TestEnvironment::setOnline(true);
    // Back online, so the refusal comes from the missing invoice and not from the connection.
    send(RecalculateInvoice {});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(
        notices[0], (Notice { "فشل تحديث الفاتورة: Invoice ID not found", InvoiceNoticeKind::failure }));
    EXPECT_TRUE(invoices.recalculated.isEmpty());

    // A good load clears the old error and gives the recalculation an invoice id to work on.
    send(LoadInvoice {});
    EXPECT_FALSE(bloc.state().error);
    send(RecalculateInvoice {});
    EXPECT_EQ(invoices.recalculated, QStringList { "inv-s1-2026-1" });
    // The earlier refusal is still in the list, so only the newest notice is compared.
    EXPECT_EQ(notices.last(),
        (Notice { "تم إعادة حساب الفاتورة بنجاح وتحديث الأسعار", InvoiceNoticeKind::success }));
}
