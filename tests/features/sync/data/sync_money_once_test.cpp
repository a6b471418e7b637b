#include "core/sync/sync_queue_runner.h"

#include <QTimer>

#include "core/utils/wire_formats.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payment_send_attempts.h"
#include "features/sync/data/sync_stages_fixture.h"
#include "support/ids_of.h"
#include "support/real_time_limit.h"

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

    // Lets a run that a reconnect started end: it waits out its sends' time limits and retries on
    // the test clock.
    void letRunningSyncEnd()
    {
        for (int step = 0; step < 300 && sync->isRunning(); ++step) {
            FakeBackendClient::waitForAnswers(50);
            clock->advance(1'000);
        }
        EXPECT_FALSE(sync->isRunning());
    }

    // This machine holds the payments of the student's invoice once each, as the backend keeps
    // them: a payment that a backend keeping no payment id booked under an id of its own gives way
    // to the backend's row once the sync pulls it.
    void expectHeldOnceAsBooked(const QString &studentId, const QString &invoiceId)
    {
        QStringList here;
        for (const PaymentData &row : database->payments().select(Payments::studentId.equals(studentId))) {
            EXPECT_TRUE(row.isSynced) << qPrintable(row.id);
            here.append(row.id);
        }
        QStringList booked;
        for (const QJsonObject &row : fake.table("invoice_payments").findAll("invoice_id", invoiceId))
            booked.append(row.value("id").toString());
        here.sort();
        booked.sort();
        EXPECT_EQ(here, booked);
    }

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
    letRunningSyncEnd();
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return deskLookUp->waiting() == 1; }, RealTimeLimit::of(5000)));
    ASSERT_EQ(fake.table("invoice_payments").count(), 1) << "the lost send did its work";

    const std::shared_ptr<bool> runEnded = startRun();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return runCheck->waiting() == 1 || *runEnded; }, RealTimeLimit::of(5000)));
    deskLookUp->release();
    const QString bookedOn = await(std::move(recording));
    runCheck->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *runEnded; }, RealTimeLimit::of(5000)));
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

namespace {

// Which reply of a payment put on a student's invoice is lost.
enum class LostInvoiceReply {
    // The call that names the payment's id; a backend that takes no id refused it and booked nothing.
    ofTheCallWithTheId,
    // The call that booked the payment.
    ofTheBooking,
    // The send's connection dropped before the backend did anything.
    beforeTheWork,
};

struct InvoiceReplyCase
{
    const char *name;
    bool backendTakesPaymentId;
    LostInvoiceReply lost;
};

const InvoiceReplyCase invoiceReplyCases[] = {
    { "five-parameter backend, the refusal of the id lost", false, LostInvoiceReply::ofTheCallWithTheId },
    { "five-parameter backend, the booking's reply lost", false, LostInvoiceReply::ofTheBooking },
    { "six-parameter backend, the booking's reply lost", true, LostInvoiceReply::ofTheBooking },
    { "six-parameter backend, the send lost before the work", true, LostInvoiceReply::beforeTheWork },
};

bool namesThePaymentId(const FakeRequest &request)
{
    return request.json().toObject().contains(QStringLiteral("p_payment_id"));
}

// The request of `lost` to the invoice's booking procedure, as it reaches the backend.
std::function<bool(const FakeRequest &)> lostRequest(LostInvoiceReply lost, bool backendTakesPaymentId)
{
    return [lost, backendTakesPaymentId](const FakeRequest &request) {
        if (request.method != QLatin1String("POST") || request.path != bookingPath)
            return false;
        if (lost == LostInvoiceReply::ofTheCallWithTheId || backendTakesPaymentId)
            return namesThePaymentId(request);
        return !namesThePaymentId(request);
    };
}

// A payment of 70 in cash put on the student's invoice of this month, as the invoice screen does.
InvoicePaymentOutcome payOnInvoice(
    PaymentRepository &payments, FakeInvoices &invoices, const QString &studentId, const QDate &today)
{
    const QString invoiceId = invoices.invoiceFor(studentId, today.month(), today.year());
    return await(payments.addPaymentToInvoice(
        invoiceId, studentId, QDate(today.year(), today.month(), 1), QStringLiteral("cash"), 70));
}

} // namespace

// A payment put on an invoice whose reply is lost stays on this machine until the backend's rows
// say what became of it; it is never dropped, and it is booked once whichever call lost its reply.
TEST_F(SyncMoneyOnceTest, AnInvoicePaymentWhoseReplyIsLostIsBookedOnceAndNeverDropped)
{
    setOnline(true);
    int student = 0;
    for (const InvoiceReplyCase &c : invoiceReplyCases) {
        SCOPED_TRACE(c.name);
        const QString studentId = QStringLiteral("inv-s%1").arg(++student);
        addBackendStudent(studentId, QStringLiteral("طالب %1").arg(student));
        invoices.takesPaymentId = c.backendTakesPaymentId;
        if (c.lost == LostInvoiceReply::beforeTheWork)
            fake.failRoute("POST", bookingPath, 0, QJsonValue(), 1);
        else
            fake.failAfterWorkWhere(lostRequest(c.lost, c.backendTakesPaymentId), 0, 1);
        PaymentRepository desk { NetworkMonitor::instance() };

        const InvoicePaymentOutcome outcome = payOnInvoice(desk, invoices, studentId, clock->now().date());
        fake.clearRouteRules();

        EXPECT_EQ(outcome, InvoicePaymentOutcome::bookedAfterLostReply);
        const QString invoiceId
            = invoices.invoiceFor(studentId, clock->now().date().month(), clock->now().date().year());
        ASSERT_EQ(fake.table("invoice_payments").findAll("invoice_id", invoiceId).size(), 1);
        const QList<PaymentData> kept = database->payments().select(Payments::studentId.equals(studentId));
        ASSERT_EQ(kept.size(), 1) << "the payment stays on this machine";
        EXPECT_TRUE(kept.first().isSynced);
        EXPECT_TRUE(sync->queue().operations().isEmpty());
        EXPECT_TRUE(desk.paymentsAwaitingDecision().isEmpty()) << "nothing is left for the user to decide";

        runSyncLettingRetriesPass();
        EXPECT_EQ(fake.table("invoice_payments").findAll("invoice_id", invoiceId).size(), 1);
    }
}

// The reply is lost and the backend is gone before the payment could be looked up; the program is
// closed. The next start (a new engine and repository on the same file) finds it on the invoice
// or sends it, once.
TEST_F(SyncMoneyOnceTest, AnInvoicePaymentLeftUnknownIsBookedOnceAfterARestart)
{
    invoices.takesPaymentId = false;
    setOnline(true);
    int student = 0;
    for (const LostInvoiceReply lost :
        { LostInvoiceReply::ofTheCallWithTheId, LostInvoiceReply::ofTheBooking }) {
        SCOPED_TRACE(
            lost == LostInvoiceReply::ofTheBooking ? "booking's reply lost" : "id call's reply lost");
        const QString studentId = QStringLiteral("restart-s%1").arg(++student);
        addBackendStudent(studentId, QStringLiteral("طالب %1").arg(student));
        const auto isLost = lostRequest(lost, false);
        fake.failAfterWorkWhere(isLost, 0, 1);
        const QMetaObject::Connection goingAway = QObject::connect(
            &fake, &FakeBackend::requestReceived, &fake, [this, isLost](const FakeRequest &request) {
                if (isLost(request))
                    QTimer::singleShot(0, &fake, [this] { fake.goAway(); });
            });
        {
            PaymentRepository desk { NetworkMonitor::instance() };
            EXPECT_EQ(payOnInvoice(desk, invoices, studentId, clock->now().date()),
                InvoicePaymentOutcome::leftToSync);
        }
        QObject::disconnect(goingAway);
        fake.clearRouteRules();
        const QList<PaymentData> kept = database->payments().select(Payments::studentId.equals(studentId));
        ASSERT_EQ(kept.size(), 1) << "the payment stays on this machine";
        EXPECT_FALSE(kept.first().isSynced);
        ASSERT_EQ(sync->queue().operations().size(), 1);

        restart();
        fake.comeBack();
        PaymentRepository afterRestart { NetworkMonitor::instance() };
        QList<Payment> listed = await(afterRestart.getPaymentsByStudent(studentId));
        EXPECT_EQ(listed.size(), 1) << "listed once before the run settles it";
        runSyncLettingRetriesPass();

        const QString invoiceId
            = invoices.invoiceFor(studentId, clock->now().date().month(), clock->now().date().year());
        const QList<QJsonObject> booked = fake.table("invoice_payments").findAll("invoice_id", invoiceId);
        ASSERT_EQ(booked.size(), 1);
        EXPECT_EQ(booked.first().value("amount").toDouble(), 70);
        const QList<PaymentData> afterRun
            = database->payments().select(Payments::studentId.equals(studentId));
        ASSERT_EQ(afterRun.size(), 1) << "the backend's row takes the place of the desk's, not beside it";
        EXPECT_EQ(afterRun.first().id, booked.first().value("id").toString());
        EXPECT_TRUE(afterRun.first().isSynced);
        EXPECT_TRUE(sync->queue().operations().isEmpty());
        EXPECT_TRUE(afterRestart.paymentsAwaitingDecision().isEmpty());
        listed = await(afterRestart.getPaymentsByStudent(studentId));
        EXPECT_EQ(listed.size(), 1) << "booked once, listed once";
        setOnline(false);
        EXPECT_EQ(await(afterRestart.getPaymentsByStudent(studentId)).size(), 1)
            << "offline too: the desk's copy left the kept list with its row";
        setOnline(true);
    }
}

// Both desks run this program against a backend that keeps no payment id: desk A's fee, whose
// reply was lost, and desk B's fee of the same amount each name their own payment on the invoice,
// so A's is neither taken for B's nor left waiting: the rows say it was not booked, and it is sent.
TEST_F(SyncMoneyOnceTest, AnotherDesksFeeThatNamesItsOwnPaymentLeavesNothingToDecide)
{
    invoices.takesPaymentId = false;
    recordPaymentOffline("pay-a");
    setOnline(true);
    // B's fee, booked through the same program on another machine.
    const QString invoiceId
        = invoices.invoiceFor("s1", clock->now().date().month(), clock->now().date().year());
    await(PaymentsRemoteSource().addPaymentToInvoice(
        invoiceId, std::nullopt, QStringLiteral("cash"), 50, QStringLiteral("pay-b")));
    ASSERT_EQ(fake.table("invoice_payments").count(), 1);
    // A's send is lost before the backend does anything.
    fake.failRoute("POST", bookingPath, 0, QJsonValue(), 1);

    runSyncLettingRetriesPass();
    runSyncLettingRetriesPass();

    EXPECT_EQ(fake.table("invoice_payments").count(), 2) << "A's fee and B's, each once";
    expectHeldOnceAsBooked("s1", invoiceId);
    EXPECT_TRUE(PaymentRepository(NetworkMonitor::instance()).paymentsAwaitingDecision().isEmpty());
}

// The send's connection drops before the backend does anything; the invoice's rows show the
// payment was not booked, and the send again at once meets a backend that cannot take it. The cash
// taken stays on this machine, unsent, and the sync looks the lost send up again before it books
// the payment, once.
TEST_F(SyncMoneyOnceTest, AnInvoicePaymentWhoseSendAgainFailsStaysAndIsBookedOnceBySync)
{
    setOnline(true);
    const struct
    {
        const char *name;
        bool backendTakesPaymentId;
        int status;
    } cases[] = {
        { "six-parameter backend, a server error", true, 500 },
        { "six-parameter backend, too many requests", true, 429 },
        { "five-parameter backend, a server error", false, 500 },
    };
    int student = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString studentId = QStringLiteral("again-s%1").arg(++student);
        addBackendStudent(studentId, QStringLiteral("طالب %1").arg(student));
        invoices.takesPaymentId = c.backendTakesPaymentId;
        int bookings = 0;
        const QMetaObject::Connection counting = QObject::connect(
            &fake, &FakeBackend::requestReceived, &fake, [&bookings](const FakeRequest &request) {
                if (request.method == QLatin1String("POST") && request.path == bookingPath)
                    ++bookings;
            });
        const auto isBooking = [](const FakeRequest &request) {
            return request.method == QLatin1String("POST") && request.path == bookingPath;
        };
        fake.failWhere([&](const FakeRequest &request) { return isBooking(request) && bookings == 1; }, 0,
            QJsonValue(), 1);
        fake.failWhere([&](const FakeRequest &request) { return isBooking(request) && bookings == 2; },
            c.status, QJsonValue(), 1);
        PaymentRepository desk { NetworkMonitor::instance() };

        const InvoicePaymentOutcome outcome = payOnInvoice(desk, invoices, studentId, clock->now().date());
        QObject::disconnect(counting);
        fake.clearRouteRules();

        EXPECT_EQ(outcome, InvoicePaymentOutcome::leftToSync);
        const QString invoiceId
            = invoices.invoiceFor(studentId, clock->now().date().month(), clock->now().date().year());
        EXPECT_TRUE(fake.table("invoice_payments").findAll("invoice_id", invoiceId).isEmpty());
        const QList<PaymentData> kept = database->payments().select(Payments::studentId.equals(studentId));
        ASSERT_EQ(kept.size(), 1) << "the cash taken stays on this machine";
        EXPECT_FALSE(kept.first().isSynced);
        EXPECT_EQ(kept.first().amount, 70);
        ASSERT_EQ(sync->queue().operations().size(), 1);
        EXPECT_TRUE(PaymentSendAttempts().attemptOf(kept.first().id))
            << "the lost send is looked up again before the next";
        const QDate month(clock->now().date().year(), clock->now().date().month(), 1);
        EXPECT_EQ(idsOf(desk.unconfirmedPaymentsOf(studentId, month)), QStringList { kept.first().id })
            << "shown pending on its invoice";

        letRunningSyncEnd();
        runSyncLettingRetriesPass();

        const QList<QJsonObject> booked = fake.table("invoice_payments").findAll("invoice_id", invoiceId);
        ASSERT_EQ(booked.size(), 1);
        EXPECT_EQ(booked.first().value("amount").toDouble(), 70);
        expectHeldOnceAsBooked(studentId, invoiceId);
        EXPECT_TRUE(sync->queue().operations().isEmpty());
        EXPECT_FALSE(PaymentSendAttempts().attemptOf(kept.first().id));
        runSyncLettingRetriesPass();
        EXPECT_EQ(fake.table("invoice_payments").findAll("invoice_id", invoiceId).size(), 1);
    }
}

// A hosted backend caps how many rows one read gives, newest first here: the pull leaves the
// payments older than what it listed as they are, and drops only a synced one, dated among those
// listed, that the backend no longer has (undone there).
TEST_F(SyncMoneyOnceTest, APullCappedByTheBackendKeepsOlderPaymentsAndDropsOnesUndoneThere)
{
    setOnline(true);
    const QDateTime now = clock->now();
    const struct
    {
        const char *id;
        int daysAgo;
    } booked[] = { { "p-old", 90 }, { "p-mid", 60 }, { "p-new", 30 }, { "p-newest", 1 } };
    for (const auto &b : booked) {
        const QDate day = now.addDays(-b.daysAgo).date();
        fake.table("invoice_payments")
            .insert(QJsonObject { { "id", b.id },
                { "invoice_id", invoices.invoiceFor("s1", day.month(), day.year()) }, { "amount", 100 },
                { "payment_method", "cash" },
                { "paid_at", WireFormats::isoDateTime(now.addDays(-b.daysAgo)) } });
    }
    runSyncLettingRetriesPass();
    ASSERT_EQ(database->payments().select(Payments::studentId.equals("s1")).size(), 4);

    fake.table("invoice_payments").remove("id", "p-new");
    fake.setMaxRows(2);
    clock->advance(60'000);
    runSyncLettingRetriesPass();

    QStringList kept;
    for (const PaymentData &row : database->payments().select(Payments::studentId.equals("s1")))
        kept.append(row.id);
    kept.sort();
    EXPECT_EQ(kept, (QStringList { "p-mid", "p-newest", "p-old" }));
}
