#include "core/sync/sync_queue_runner.h"

#include <QTimer>

#include "core/utils/wire_formats.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payment_send_attempts.h"
#include "features/sync/data/sync_stages_fixture.h"
#include "support/ids_of.h"

// Payments and expenses recorded offline reach the backend once, whatever happens to the requests
// that send them and to their replies.
namespace {

const QString bookingPath = QStringLiteral("/rest/v1/rpc/add_payment_to_invoice");
const QString expenseInsertPath = QStringLiteral("/rest/v1/expenses");

class SyncMoneyOnceTest : public SyncStagesTest
{
protected:
    SyncMoneyOnceTest()
    {
        addBackendStudent("s1", "منى");
        setOnline(false);
    }

    // A fee taken at the desk while the backend could not be reached.
    Payment recordPaymentOffline(const QString &id, double amount = 50)
    {
        PaymentRepository payments { NetworkMonitor::instance() };
        Payment payment;
        payment.id = id;
        payment.studentId = "s1";
        payment.amount = amount;
        payment.paidAmount = amount;
        payment.status = PaymentStatus::paid;
        payment.method = PaymentMethod::cash;
        payment.paidDate = clock->now();
        return await(payments.addPayment(payment));
    }

    void recordExpenseOffline(const QString &id)
    {
        ExpensesRepository expenses { NetworkMonitor::instance() };
        Expense expense;
        expense.id = id;
        expense.title = "كهرباء";
        expense.amount = 450;
        expense.category = ExpenseCategory::utilities;
        expense.date = clock->now();
        expense.createdAt = expense.date;
        await(expenses.addExpense(expense));
    }

    // A run whose sends may wait for a reply that never comes: the clock moves on past their time
    // limits, and past the retries, while it goes.
    void runSyncPastLostReplies()
    {
        const std::shared_ptr<bool> ended = startRun();
        for (int step = 0; step < 300 && !*ended; ++step) {
            FakeBackendClient::waitForAnswers(50);
            clock->advance(1'000);
        }
        ASSERT_TRUE(*ended);
    }

    QString recordFeeLostBeforeTheWork(PaymentRepository &desk);

    bool isPaymentSynced(const QString &id) const
    {
        return database->payments().selectOne(Payments::id.equals(id)).isSynced;
    }

    // A new engine over the same database file and preferences, as the next start of the program makes.
    void restart()
    {
        sync = std::make_shared<SyncService>(*database);
        ServiceLocator::instance().registerSingleton<SyncService>(sync);
        equip(*sync);
    }
};

enum class Entity {
    payment,
    expense,
};

enum class Failure {
    replyDroppedAfterWork,
    timeLimitAfterWork,
    gatewayTimeoutAfterWork,
    refusedBeforeSending,
    refusal,
};

struct MoneyCase
{
    const char *name;
    Entity entity;
    Failure failure;
    int heldAfterNextRun;
    bool endsSynced;
};

class SyncMoneyFailureTest : public SyncMoneyOnceTest, public ::testing::WithParamInterface<MoneyCase>
{
};

const MoneyCase moneyCases[] = {
    { "PaymentReplyDroppedAfterTheWork", Entity::payment, Failure::replyDroppedAfterWork, 1, true },
    { "PaymentTimeLimitAfterTheWork", Entity::payment, Failure::timeLimitAfterWork, 1, true },
    { "PaymentGatewayTimeoutAfterTheWork", Entity::payment, Failure::gatewayTimeoutAfterWork, 1, true },
    { "PaymentConnectionRefused", Entity::payment, Failure::refusedBeforeSending, 1, true },
    { "PaymentRefused", Entity::payment, Failure::refusal, 0, false },
    { "ExpenseReplyDroppedAfterTheWork", Entity::expense, Failure::replyDroppedAfterWork, 1, true },
    { "ExpenseTimeLimitAfterTheWork", Entity::expense, Failure::timeLimitAfterWork, 1, true },
    { "ExpenseGatewayTimeoutAfterTheWork", Entity::expense, Failure::gatewayTimeoutAfterWork, 1, true },
    { "ExpenseConnectionRefused", Entity::expense, Failure::refusedBeforeSending, 1, true },
    { "ExpenseRefused", Entity::expense, Failure::refusal, 0, false },
};

} // namespace

TEST_P(SyncMoneyFailureTest, BooksOnceAfterTheFailureOfItsFirstSend)
{
    const MoneyCase &c = GetParam();
    const bool isPayment = c.entity == Entity::payment;
    if (isPayment)
        recordPaymentOffline("pay-1");
    else
        recordExpenseOffline("exp-1");
    const QString path = isPayment ? bookingPath : expenseInsertPath;
    const auto held = [&] { return fake.table(isPayment ? "invoice_payments" : "expenses").count(); };

    setOnline(true);
    switch (c.failure) {
    case Failure::replyDroppedAfterWork:
        fake.failAfterWork("POST", path, 0);
        break;
    case Failure::timeLimitAfterWork:
        fake.loseReply("POST", path, 1);
        break;
    case Failure::gatewayTimeoutAfterWork:
        fake.failAfterWork("POST", path, 504);
        break;
    case Failure::refusedBeforeSending:
        fake.goAway();
        break;
    case Failure::refusal:
        fake.failRoute(
            "POST", path, 400, QJsonObject { { "code", "23514" }, { "message", "amount is out of range" } });
        break;
    }
    runSyncPastLostReplies();
    if (c.failure != Failure::refusedBeforeSending && c.failure != Failure::refusal)
        EXPECT_EQ(held(), 1) << "the first send did its work";
    if (fake.isAway())
        fake.comeBack();

    runSyncPastLostReplies();

    EXPECT_EQ(held(), c.heldAfterNextRun);
    if (isPayment) {
        EXPECT_EQ(isPaymentSynced("pay-1"), c.endsSynced);
    } else {
        const QList<Expense> cached = ExpensesLocalSource().getExpenses();
        ASSERT_EQ(cached.size(), 1);
        EXPECT_EQ(cached.first().id, "exp-1") << "one expense under the client's own id";
        if (c.endsSynced)
            EXPECT_EQ(fake.table("expenses").rowList().first().value("id").toString(), "exp-1");
    }
    if (c.endsSynced) {
        EXPECT_TRUE(sync->queue().operations().isEmpty());
        EXPECT_FALSE(PaymentSendAttempts().attemptOf("pay-1")) << "no send left open";
    } else {
        ASSERT_EQ(sync->queue().operations().size(), 1);
        EXPECT_TRUE(
            sync->queue().operations().first().errorMessage.value_or("").contains("amount is out of range"))
            << "the refusal is kept for the user to see";
    }
}

INSTANTIATE_TEST_SUITE_P(EntityAndFailure, SyncMoneyFailureTest, ::testing::ValuesIn(moneyCases),
    [](const ::testing::TestParamInfo<MoneyCase> &info) { return std::string(info.param.name); });

TEST_F(SyncMoneyOnceTest, ARestartBetweenTheLostReplyAndTheNextRunStillBooksOnce)
{
    recordPaymentOffline("pay-1");
    setOnline(true);
    // The backend books the fee, its reply is lost, and the backend is gone before the run can
    // look: the program is closed with the send's outcome unknown.
    fake.failAfterWork("POST", bookingPath, 0);
    const QMetaObject::Connection goingAway
        = QObject::connect(&fake, &FakeBackend::requestReceived, &fake, [this](const FakeRequest &request) {
              if (request.path == bookingPath)
                  QTimer::singleShot(0, &fake, [this] { fake.goAway(); });
          });
    runSyncLettingRetriesPass();
    ASSERT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_FALSE(isPaymentSynced("pay-1"));
    EXPECT_TRUE(PaymentSendAttempts().attemptOf("pay-1")) << "the open send is kept on disk";

    restart();
    QObject::disconnect(goingAway);
    fake.comeBack();
    runSync();

    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_EQ(invoices.addCalls.size(), 1) << "nothing was sent again";
    EXPECT_TRUE(isPaymentSynced("pay-1"));
    EXPECT_EQ(PaymentSendAttempts().claimedBackendIds(),
        QSet<QString> { fake.table("invoice_payments").rowList().first().value("id").toString() });
}

TEST_F(SyncMoneyOnceTest, TwoLikePaymentsWithLostRepliesEachClaimTheirOwnRow)
{
    recordPaymentOffline("pay-1");
    recordPaymentOffline("pay-2");
    setOnline(true);
    fake.failAfterWork("POST", bookingPath, 0, 2);

    runSyncLettingRetriesPass();

    ASSERT_EQ(fake.table("invoice_payments").count(), 2);
    EXPECT_EQ(invoices.addCalls.size(), 2);
    EXPECT_TRUE(isPaymentSynced("pay-1"));
    EXPECT_TRUE(isPaymentSynced("pay-2"));
    QSet<QString> rows;
    for (const QJsonObject &row : fake.table("invoice_payments").rowList())
        rows.insert(row.value("id").toString());
    EXPECT_EQ(PaymentSendAttempts().claimedBackendIds(), rows) << "each row taken by one payment";
}

TEST_F(SyncMoneyOnceTest, ALostSendThatBookedNothingIsSentAgain)
{
    recordPaymentOffline("pay-1");
    setOnline(true);
    // The connection drops before the backend did anything: only the check can tell.
    fake.failRoute("POST", bookingPath, 0, QJsonValue(), 1);

    runSyncLettingRetriesPass();

    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_EQ(invoices.addCalls.size(), 1);
    EXPECT_TRUE(isPaymentSynced("pay-1"));
    EXPECT_TRUE(PaymentSendAttempts().claimedBackendIds().isEmpty())
        << "its own send, answered, needs no claim";
}

TEST_F(SyncMoneyOnceTest, AnEarlierLikePaymentOnTheInvoiceIsNotTakenForALostOne)
{
    // Booked by another desk well before this one was sent.
    const QString invoiceId
        = invoices.invoiceFor("s1", clock->now().date().month(), clock->now().date().year());
    fake.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", 50 }, { "payment_method", "cash" },
            { "paid_at", WireFormats::isoDateTime(clock->now().addSecs(-3600)) } });
    recordPaymentOffline("pay-1");
    setOnline(true);
    fake.failRoute("POST", bookingPath, 0, QJsonValue(), 1);

    runSyncLettingRetriesPass();

    EXPECT_EQ(fake.table("invoice_payments").count(), 2) << "the lost send booked nothing, so it went again";
    EXPECT_TRUE(isPaymentSynced("pay-1"));
}

TEST_F(SyncMoneyOnceTest, AnEditOfAPaymentFoundBookedChangesTheBackendsRowAndBooksNothing)
{
    const Payment payment = recordPaymentOffline("pay-1");
    setOnline(true);
    fake.failAfterWork("POST", bookingPath, 0);
    runSyncLettingRetriesPass();
    const std::optional<QString> backendId = PaymentSendAttempts().claimOf("pay-1");
    ASSERT_TRUE(backendId);

    setOnline(false);
    Payment edited = payment;
    edited.notes = QStringLiteral("تصحيح");
    await(PaymentRepository(NetworkMonitor::instance()).updatePayment(edited));
    setOnline(true);
    runSyncLettingRetriesPass();

    ASSERT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_EQ(invoices.addCalls.size(), 1);
    EXPECT_EQ(fake.table("invoice_payments").find("id", *backendId)->value("notes").toString(),
        QStringLiteral("تصحيح"));
    EXPECT_TRUE(isPaymentSynced("pay-1"));
}

namespace {

// A fee taken at the desk while online, as the fee desk records it: one payment of 50 on the
// student's invoice of this month. The call runs on; its task is given back to be awaited.
QCoro::Task<QString> recordFeeAtTheDesk(PaymentRepository &payments)
{
    QList<PaymentItem> items;
    items.append(PaymentItem::empty());
    const QString method = QStringLiteral("cash");
    const QString notes = QStringLiteral("اشتراك شهر");
    const QString studentId = QStringLiteral("s1");
    const QString studentName = QStringLiteral("منى");
    QCoro::Task<QString> recording
        = payments.recordComplexPayment(items, method, notes, studentId, studentName, 50);
    co_return co_await std::move(recording);
}

// A desk fee whose sends (the desk's own and the run its queued change starts) leave and are lost
// before the backend does anything; gives its local id once that run has ended.
QString SyncMoneyOnceTest::recordFeeLostBeforeTheWork(PaymentRepository &desk)
{
    fake.failRoute("POST", bookingPath, 0);
    const QString localId = await(recordFeeAtTheDesk(desk));
    // The run waits out its sends' time limits and retries on the test clock.
    for (int step = 0; step < 300 && sync->isRunning(); ++step) {
        FakeBackendClient::waitForAnswers(50);
        clock->advance(1'000);
    }
    EXPECT_FALSE(sync->isRunning());
    fake.clearRouteRules();
    return localId;
}

} // namespace

// The desk's lost reply drops the connection, the program counts itself offline for a moment and
// a sync run starts on the reconnect while the desk still looks for its payment: that run must not
// book the fee a second time, whichever of the two reaches the backend first.
TEST_F(SyncMoneyOnceTest, ADeskFeeWhoseReplyIsLostIsBookedOnceWhileASyncRunGoesOn)
{
    setOnline(true);
    PaymentRepository desk { NetworkMonitor::instance() };
    fake.failAfterWork("POST", bookingPath, 0);
    // The desk's look-up after the lost reply, and the run's first check of the payment, wait at
    // gates so that the run begins while the desk is looking.
    const std::shared_ptr<FakeGate> deskLookUp = fake.holdRoute("GET", "/rest/v1/invoice_payments", 1);
    const std::shared_ptr<FakeGate> runCheck = fake.holdRoute("PATCH", "/rest/v1/invoice_payments", 1);

    QCoro::Task<QString> recording = recordFeeAtTheDesk(desk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deskLookUp->waiting() == 1; }, 5000));
    ASSERT_EQ(fake.table("invoice_payments").count(), 1) << "the lost send did its work";

    const std::shared_ptr<bool> runEnded = startRun();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runCheck->waiting() == 1 || *runEnded; }, 5000));
    deskLookUp->release();
    const QString bookedOn = await(std::move(recording));
    runCheck->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *runEnded; }, 5000));
    runSync();

    EXPECT_EQ(fake.table("invoice_payments").count(), 1) << "one fee, one payment";
    EXPECT_EQ(invoices.addCalls.size(), 1);
    EXPECT_EQ(bookedOn, invoices.invoiceFor("s1", clock->now().date().month(), clock->now().date().year()));
    const QList<PaymentData> rows = database->payments().select();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().isSynced);
    EXPECT_EQ(fake.table("invoice_payments").rowList().first().value("id").toString(), rows.first().id)
        << "the backend keeps the fee under the desk's own id";
}

// Desk A's send left and was lost before the backend did anything; desk B then took the same fee
// from the same student. B's payment is never taken for A's: A's stays on this machine, unsent,
// until the user sends it or drops it.
TEST_F(SyncMoneyOnceTest, AnotherDesksLikePaymentIsNeverTakenForALostOneWhichWaitsForTheUser)
{
    setOnline(true);
    PaymentRepository desk { NetworkMonitor::instance() };
    const QString localId = recordFeeLostBeforeTheWork(desk);
    ASSERT_EQ(fake.table("invoice_payments").count(), 0);
    ASSERT_TRUE(PaymentSendAttempts().attemptOf(localId)) << "its outcome is unknown to the desk";

    const QString invoiceId
        = invoices.invoiceFor("s1", clock->now().date().month(), clock->now().date().year());
    const QString otherDesks
        = fake.table("invoice_payments")
              .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", 50 },
                  { "payment_method", "cash" }, { "paid_at", WireFormats::isoDateTime(clock->now()) } })
              .value("id")
              .toString();
    runSyncLettingRetriesPass();
    runSyncLettingRetriesPass();

    EXPECT_EQ(fake.table("invoice_payments").count(), 1) << "nothing sent while the outcome is unknown";
    EXPECT_FALSE(database->payments().selectOne(Payments::id.equals(localId)).isSynced);
    EXPECT_FALSE(PaymentSendAttempts().claimedBackendIds().contains(otherDesks));
    ASSERT_EQ(idsOf(desk.paymentsAwaitingDecision()), QStringList { localId });

    // The user's say: A's fee was not booked.
    await(desk.sendAwaitingPayment(localId));
    EXPECT_EQ(fake.table("invoice_payments").count(), 2);
    EXPECT_TRUE(fake.table("invoice_payments").find("id", localId));
    EXPECT_TRUE(isPaymentSynced(localId));
    EXPECT_TRUE(desk.paymentsAwaitingDecision().isEmpty());
    runSyncLettingRetriesPass();
    EXPECT_EQ(fake.table("invoice_payments").count(), 2) << "sent once";
}

TEST_F(SyncMoneyOnceTest, AFeeWaitingForTheUserIsDroppedWithoutASendAndStaysUnsentAcrossRuns)
{
    setOnline(true);
    PaymentRepository desk { NetworkMonitor::instance() };
    const QString localId = recordFeeLostBeforeTheWork(desk);
    const QString invoiceId
        = invoices.invoiceFor("s1", clock->now().date().month(), clock->now().date().year());
    fake.table("invoice_payments")
        .insert(QJsonObject { { "invoice_id", invoiceId }, { "amount", 50 }, { "payment_method", "cash" },
            { "paid_at", WireFormats::isoDateTime(clock->now()) } });
    runSyncLettingRetriesPass();
    ASSERT_EQ(idsOf(desk.paymentsAwaitingDecision()), QStringList { localId });

    // A restart keeps the question open.
    restart();
    runSyncLettingRetriesPass();
    EXPECT_EQ(idsOf(PaymentRepository(NetworkMonitor::instance()).paymentsAwaitingDecision()),
        QStringList { localId });
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);

    desk.dropAwaitingPayment(localId);
    EXPECT_TRUE(desk.paymentsAwaitingDecision().isEmpty());
    EXPECT_FALSE(database->payments().selectOneOrNone(Payments::id.equals(localId)));
    EXPECT_FALSE(PaymentSendAttempts().attemptOf(localId));
    runSyncLettingRetriesPass();
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_TRUE(invoices.addCalls.isEmpty()) << "its sends were all lost on the way, and none went after";
}
