/*
 * Follows a payment through the places that may hold it: the cached list, the local payments table
 * with its isSynced mark, the queue of sync operations and the fake backend's invoice_payments. An
 * add that cannot reach the backend is kept and queued, one the backend refuses leaves no trace,
 * and changes to an invoice are made online or fail. Reads are answered from the cache for five
 * minutes, then from the backend, joined with the local payments it lacks. Time limits are crossed
 * by moving the fake clock, so the order of starting a call and advancing the clock matters.
 */
#include "features/payments/data/payment_repository.h"

#include <QTest>

#include "core/error/app_exceptions.h"
#include "core/sync/sync_operation.h"
#include "features/payments/data/payment_send_attempts.h"
#include "features/payments/data/payments_sync.h"
#include "features/payments/payments_fixture.h"
#include "platform/key_value_store.h"
#include "support/real_time_limit.h"

namespace {

// The cache and the table are looked at separately through cached() and localRow(), because they
// may differ: a charge is cached without a row, while a refused add must leave neither.
class PaymentRepositoryTest : public PaymentsDataTest
{
protected:
    // Received in full: paidAmount equals amount. Without a paidDate the payment is undated, which
    // is enough for tests that do not compare days.
    static Payment paid(const QString &id, const QString &studentId, double amount,
        std::optional<QDateTime> paidDate = std::nullopt)
    {
        Payment p;
        p.id = id;
        p.studentId = studentId;
        p.studentName = "منى";
        p.amount = amount;
        p.paidAmount = amount;
        p.status = PaymentStatus::paid;
        p.month = "يناير";
        p.paidDate = paidDate;
        return p;
    }

    // A per-session charge: owed, nothing received.
    static Payment charge(const QString &id, const QString &studentId, double amount)
    {
        Payment p = paid(id, studentId, amount);
        p.paidAmount = 0;
        p.status = PaymentStatus::pending;
        return p;
    }

    std::optional<Payment> cached(const QString &id) const
    {
        for (const Payment &p : local.getPayments()) {
            if (p.id == id)
                return p;
        }
        return std::nullopt;
    }

    std::optional<PaymentData> localRow(const QString &id) const
    {
        return database->payments().selectOneOrNone(Payments::id.equals(id));
    }

    // Works on the same store as the repository, so what a test saves here is the cache the
    // repository answers from.
    PaymentsLocalSource local;
    PaymentRepository repository { NetworkMonitor::instance() };
};

} // namespace

TEST_F(PaymentRepositoryTest, AnswersFromTheCacheForFiveMinutes)
{
    TestEnvironment::setOnline(true);
    addBackendPayment("s1", 100, at(2026, 1, 10));
    EXPECT_EQ(await(repository.getPayments()).size(), 1);
    const int afterFirstRead = dataRequests();

    // The cache answers while it is younger than 300 seconds. 299,000 ms is still inside; the
    // further 1,000 ms below make exactly 300,000, which is already too old.
    clock->advance(299'000);
    EXPECT_EQ(await(repository.getPayments()).size(), 1);
    EXPECT_EQ(dataRequests(), afterFirstRead);
    EXPECT_TRUE(console.contains("⚡ [PaymentRepo] Returning cached data (1)"));

    clock->advance(1'000);
    await(repository.getPayments());
    EXPECT_GT(dataRequests(), afterFirstRead) << "at 300 seconds the backend is asked again";
}

TEST_F(PaymentRepositoryTest, AReadThatRunsPastThirtySecondsGivesTheCacheAndLeavesItStale)
{
    TestEnvironment::setOnline(true);
    local.savePayments({ paid("p1", "s1", 100) });
    // Ages the cache to its limit, as otherwise the read would be answered from it and never meet
    // the stalled route.
    clock->advance(300'000);
    const std::optional<QDateTime> savedAt = local.getLastCacheTime();
    fake.stallRoute("GET", "/rest/v1/invoice_payments");

    bool done = false;
    QList<Payment> payments;
    // Not awaited, since the test has to move the clock while the read hangs. The lambda object is
    // gone after this statement, so the coroutine gets references as parameters; captures would
    // live in the lambda and dangle once it resumed.
    [](PaymentRepository &repo, bool &finished, QList<Payment> &out) -> QCoro::Task<> {
        out = co_await repo.getPayments();
        finished = true;
    }(repository, done, payments);
    // The clock may move only after the request has left, so that the time counts against a read
    // already under way.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !fake.requestsTo("GET", "/rest/v1/invoice_payments").isEmpty(); },
            RealTimeLimit::of(5000)));
    // One millisecond short of the limit the read still waits; the next step makes 30,000 ms and
    // ends it with the cached list.
    clock->advance(29'999);
    EXPECT_FALSE(done);
    clock->advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, RealTimeLimit::of(5000)));
    EXPECT_EQ(idsOf(payments), (QStringList { "p1" }));
    // Falling back to the cache must not renew its time, or the next reads would take the old list
    // for fresh and not ask the backend for another five minutes.
    EXPECT_EQ(local.getLastCacheTime(), savedAt);
    EXPECT_EQ(console.linesStartingWith("❌ [PaymentRepo] Remote fetch failed: ").size(), 1);
}

TEST_F(PaymentRepositoryTest, PutsOnlyUnsyncedPaymentsTheBackendLacksInFront)
{
    const QDateTime backendPaidAt = at(2026, 1, 10, 12);
    // An unsynced payment is taken for the backend's own when the id matches, or when student and
    // amount match and the times lie close together: 23 hours apart still counts as the same, 25
    // hours does not. The last case shows that unsynced payments are compared with the backend's
    // list and not with each other, so l1 and l2 both stay although student, amount and day are
    // equal.
    const struct
    {
        const char *name;
        QList<Payment> unsynced;
        QStringList expected; // "backend" for the backend's payment
    } cases[] = {
        { "the same id", { paid("BACKEND", "s1", 100, backendPaidAt) }, { "backend" } },
        { "the same student and amount 23 hours apart",
            { paid("l1", "s1", 100, backendPaidAt.addSecs(23 * 3600)) }, { "backend" } },
        { "25 hours apart", { paid("l1", "s1", 100, backendPaidAt.addSecs(25 * 3600)) },
            { "l1", "backend" } },
        { "another student", { paid("l1", "s2", 100, backendPaidAt) }, { "l1", "backend" } },
        { "two real payments alike",
            { paid("l1", "s3", 50, at(2026, 1, 12)), paid("l2", "s3", 50, at(2026, 1, 12, 11)) },
            { "l2", "l1", "backend" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test and so one database and one backend; rows left by an earlier
        // case would be merged into the next.
        database->payments().deleteAll();
        fake.table("invoice_payments").clear();
        const QString backendId = addBackendPayment("s1", 100, backendPaidAt);
        QList<Payment> unsynced;
        for (Payment p : c.unsynced) {
            // The id of the backend's payment exists only once it has been added, so the table
            // above uses a placeholder that is replaced here.
            if (p.id == "BACKEND")
                p.id = backendId;
            unsynced.append(p);
        }
        local.savePayments(unsynced);
        // Each payment goes into the table too, as a row not yet synced. The row takes its date
        // from paidDate without a check, so every payment in the cases above needs one.
        for (const Payment &p : unsynced)
            database->payments().insert(PaymentData {
                p.id, centerId, p.studentId, p.amount, "cash", *p.paidDate, {}, false, clock->now() });

        // The merge is called directly on a fresh remote read, which keeps the age of the cache
        // out of these cases.
        const QList<Payment> merged
            = repository._mergeUnsyncedPayments(await(PaymentsRemoteSource().getPayments()));
        QStringList expected = c.expected;
        expected.replaceInStrings("backend", backendId);
        EXPECT_EQ(idsOf(merged), expected);
    }
}

TEST_F(PaymentRepositoryTest, SkipsAnUnreadableCachedPaymentAndKeepsTheRest)
{
    local.savePayments({ paid("p1", "s1", 100), paid("p2", "s1", 200) });
    QJsonArray elements
        = QJsonDocument::fromJson(KeyValueStore::instance().getString("cached_payments")->toUtf8()).array();
    QJsonObject broken = elements[0].toObject();
    // The cache is read strictly: an amount stored as text makes the entry unreadable, whereas the
    // invoice answers of the backend may carry numbers as text.
    broken.insert("amount", "100");
    elements[0] = broken;
    KeyValueStore::instance().setString("cached_payments", QJsonDocument(elements).toJson());

    EXPECT_EQ(idsOf(local.getPayments()), (QStringList { "p2" }));
    EXPECT_EQ(console.linesStartingWith("❌ [PaymentsLocal] Parse Error: ").size(), 1);

    // When the stored text as a whole is not JSON, no entry can be saved, and the result is an
    // empty list and not an exception.
    KeyValueStore::instance().setString("cached_payments", "{not a list");
    EXPECT_TRUE(local.getPayments().isEmpty());
}

TEST_F(PaymentRepositoryTest, InvoiceChangesNeedTheBackendAndAreNeverQueued)
{
    const QString invoice = invoices.invoiceFor("s1", 1, 2026, centerId);
    // Forgets the requests made so far, so that the count of zero below speaks of the offline
    // calls alone.
    fake.clearRequests();
    // Adding a payment to an invoice, giving a discount and removing it all have to fail with the
    // same message before any request is sent.
    const auto offlineFailures = [&] {
        return QList<std::exception_ptr> {
            failureOf(repository.addPaymentToInvoice(invoice, "s1", QDate(2026, 1, 1), "cash", 150)),
            failureOf(repository.applyDiscountToInvoice("percentage", invoice, std::nullopt, 10)),
            failureOf(repository.removeDiscountFromInvoice(invoice)),
        };
    };
    for (const std::exception_ptr &failure : offlineFailures()) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(errorText(failure), "يجب توفر اتصال بالإنترنت لتعديل البيانات");
    }
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(dataRequests(), 0);

    TestEnvironment::setOnline(true);
    // A 500 goes to the caller here. addPayment() treats a server error such as 503 differently:
    // it keeps the payment and queues it.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 500);
    EXPECT_TRUE(failureOf(repository.addPaymentToInvoice(invoice, "s1", QDate(2026, 1, 1), "cash", 150)))
        << "a failure reaches the caller";
    EXPECT_TRUE(queued().isEmpty());
    fake.clearRouteRules();
    await(repository.addPaymentToInvoice(invoice, "s1", QDate(2026, 1, 1), "visa", 150));
    EXPECT_EQ(invoices.addCalls.last().value("p_method").toString(), "visa");
    // The note was left out of the call, and the procedure still gets the parameter, as null.
    EXPECT_TRUE(invoices.addCalls.last().value("p_notes").isNull());
}

TEST_F(PaymentRepositoryTest, KeepsAChargeOnThisMachineOnly)
{
    TestEnvironment::setOnline(true);
    fake.clearRequests();
    // Nothing has been received, so there is nothing to book. The cache is the only place that
    // holds the charge, and it can be undone at once because no backend has to agree.
    const Payment owed = await(repository.addPayment(charge("", "s1", 80)));
    EXPECT_EQ(dataRequests(), 0);
    EXPECT_FALSE(owed.id.isEmpty());
    EXPECT_EQ(owed.status, PaymentStatus::pending);
    EXPECT_TRUE(invoices.addCalls.isEmpty()) << "add_payment_to_invoice books money received";
    EXPECT_FALSE(localRow(owed.id));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(repository.canUndoPayment(owed.id));

    const QString backendId = addBackendPayment("s1", 100, at(2026, 1, 10));
    // Makes the cache too old to answer, so the next read replaces it with the backend's list. The
    // charge has to be carried over although neither the table nor the queue knows it.
    clock->advance(300'000);
    EXPECT_EQ(idsOf(await(repository.getPayments())), (QStringList { owed.id, backendId }))
        << "kept across an online read";
    EXPECT_EQ(idsOf(await(repository.getPaymentsByStudent("s1"))), (QStringList { owed.id, backendId }));
    EXPECT_TRUE(await(repository.getPaymentsByStudent("s2")).isEmpty());
}

TEST_F(PaymentRepositoryTest, AnAddTheBackendRefusesLeavesNothingBehind)
{
    TestEnvironment::setOnline(true);
    // 403 is a refusal: the caller gets the exception, and cache, table and queue must look as if
    // the add had not been tried. recordComplexPayment() below follows the same rule.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 403);
    const std::exception_ptr refusal = failureOf(repository.addPayment(paid("p1", "s1", 100)));
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(errorText(refusal).contains("PostgrestException")) << errorText(refusal).toStdString();
    EXPECT_FALSE(cached("p1"));
    EXPECT_FALSE(localRow("p1"));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(failureOf(repository.recordComplexPayment({}, "cash", std::nullopt, "s1", "منى", 450)));
    EXPECT_TRUE(local.getPayments().isEmpty());
    EXPECT_EQ(database->payments().count(), 0);
    EXPECT_TRUE(queued().isEmpty());

    // 503 says nothing about the payment itself, so the add succeeds for the caller: the row is
    // kept with isSynced false and a create waits in the queue.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 503);
    const Payment kept = await(repository.addPayment(paid("p2", "s1", 100)));
    EXPECT_EQ(kept.id, "p2");
    EXPECT_FALSE(localRow("p2")->isSynced);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].type, SyncOperationType::Create);
    EXPECT_EQ(queued()[0].data.value("record").toObject().value("amount").toDouble(), 100);
    EXPECT_TRUE(console.contains("⚠️ [PaymentRepo] Remote add failed, falling back to offline queue: "));
}

TEST_F(PaymentRepositoryTest, AnOfflineAddGetsAnIdAndIsQueuedWithItsRecord)
{
    const Payment stored = await(repository.addPayment(paid("", "s1", 100, at(2026, 1, 15))));
    EXPECT_FALSE(stored.id.isEmpty());
    ASSERT_TRUE(localRow(stored.id));
    EXPECT_EQ(localRow(stored.id)->centerId, centerId);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].recordId, stored.id);
    // The queued record uses the app's own keys such as studentId, not backend columns such as
    // student_id.
    EXPECT_EQ(queued()[0].data.value("record").toObject().value("studentId").toString(), "s1");
    EXPECT_TRUE(console.contains(
        "🔄 [PaymentRepo] Queued SyncOperationType.create operation for payments (" + stored.id + ")"));
}

TEST_F(PaymentRepositoryTest, DeletesAPaymentTheBackendNeverHadWithoutAskingIt)
{
    // Added offline, so the payment consists of a cached copy, a row and a queued create. Deleting
    // it has to take back all three; a create left in the queue would later book a payment that
    // was deleted here.
    const Payment stored = await(repository.addPayment(paid("", "s1", 100, at(2026, 1, 15))));
    const int pendingBefore = sync->pendingChangesCount();
    fake.clearRequests();

    await(repository.deletePayment(stored.id));
    EXPECT_FALSE(cached(stored.id));
    EXPECT_FALSE(localRow(stored.id));
    EXPECT_TRUE(queued().isEmpty()) << "its queued create is dropped";
    EXPECT_EQ(sync->pendingChangesCount(), pendingBefore - 1);
    EXPECT_EQ(dataRequests(), 0);

    TestEnvironment::setOnline(true);
    // Being online makes no difference for a charge: the backend never had it, so no undo is sent.
    const Payment owed = await(repository.addPayment(charge("", "s1", 80)));
    await(repository.deletePayment(owed.id));
    EXPECT_FALSE(cached(owed.id));
    EXPECT_TRUE(invoices.undoCalls.isEmpty());
}

TEST_F(PaymentRepositoryTest, UndoesABackendPaymentOnlyOnlineAndOnlyOnceTheBackendAccepted)
{
    TestEnvironment::setOnline(true);
    const QString backendId = addBackendPayment("s1", 100, at(2026, 1, 10));
    // Puts the backend's payment into the cache and lets the repository learn that the backend
    // lists it, which canUndoPayment() depends on.
    await(repository.getPayments());
    EXPECT_TRUE(repository.canUndoPayment(backendId));

    TestEnvironment::setOnline(false);
    const std::exception_ptr offline = failureOf(repository.deletePayment(backendId));
    ASSERT_TRUE(offline);
    EXPECT_EQ(errorText(offline), "يجب توفر اتصال بالإنترنت لتعديل البيانات");
    EXPECT_TRUE(cached(backendId));
    EXPECT_TRUE(queued().isEmpty());

    TestEnvironment::setOnline(true);
    // The local copy goes only after the backend has accepted the undo. With the 500 it stays, and
    // nothing is queued, so the user can see the payment and try again.
    fake.failRoute("POST", "/rest/v1/rpc/undo_payment_from_invoice", 500);
    EXPECT_TRUE(failureOf(repository.deletePayment(backendId)));
    EXPECT_TRUE(cached(backendId)) << "a failed undo keeps the payment";
    EXPECT_TRUE(queued().isEmpty());

    fake.clearRouteRules();
    await(repository.deletePayment(backendId));
    EXPECT_FALSE(cached(backendId));
    EXPECT_EQ(invoices.undoCalls.last(), (QJsonObject { { "p_payment_id", backendId } }));
    EXPECT_FALSE(fake.table("invoice_payments").find("id", backendId));
}

TEST_F(PaymentRepositoryTest, AfterAnOnlineRecordTheNextReadListsTheBackendsPayment)
{
    TestEnvironment::setOnline(true);
    // Leaves a fresh cache. The clock is not moved afterwards, so the read further down shows that
    // recording a payment sends the next read to the backend before the five minutes are over.
    await(repository.getPayments());
    // For a fee the backend has booked, the returned id is the invoice's, not the payment's.
    const QString invoiceId = await(
        repository.recordComplexPayment({ PaymentItem::empty() }, "visa", std::nullopt, "s1", "منى", 450));
    EXPECT_EQ(invoiceId, invoices.invoiceFor("s1", 1, 2026, centerId));
    EXPECT_EQ(invoices.addCalls.last().value("p_method").toString(), "visa");
    EXPECT_EQ(invoices.addCalls.last().value("p_amount").toDouble(), 450);

    const QList<Payment> beforeRead = local.getPayments();
    ASSERT_EQ(beforeRead.size(), 1);
    const QString localId = beforeRead[0].id;
    // The procedure got "visa" as it was given; only the copy kept here has to fit the enum.
    EXPECT_EQ(beforeRead[0].method, PaymentMethod::cash) << "\"visa\" is no PaymentMethod";
    EXPECT_EQ(beforeRead[0].month, "1");
    EXPECT_TRUE(localRow(localId)->isSynced);
    EXPECT_EQ(database->payments().count(), 1) << "no row under the invoice id";
    // The payment counts as synced, yet it cannot be undone before a read has shown that the
    // backend holds it under this id. The same question is answered with true after the read
    // below.
    EXPECT_FALSE(repository.canUndoPayment(localId));

    EXPECT_EQ(invoices.addCalls.last().value("p_payment_id").toString(), localId)
        << "the backend keeps it under the desk's own id";

    const QList<Payment> afterRead = await(repository.getPayments());
    ASSERT_EQ(afterRead.size(), 1) << "listed once";
    EXPECT_EQ(afterRead[0].id, localId);
    EXPECT_EQ(afterRead[0].amount, 450);
    EXPECT_TRUE(repository.canUndoPayment(localId)) << "once a backend read listed it";
}

TEST_F(PaymentRepositoryTest, ABackendWhoseProcedureTakesNoPaymentIdStillBooksTheFeeOnce)
{
    // The fake's procedure now knows no p_payment_id. The first call fails on the unknown
    // parameter and books nothing, so repeating it without the id cannot book the fee twice.
    invoices.takesPaymentId = false;
    TestEnvironment::setOnline(true);
    await(repository.recordComplexPayment({ PaymentItem::empty() }, "cash", std::nullopt, "s1", "منى", 300));

    ASSERT_EQ(invoices.addCalls.size(), 2);
    EXPECT_TRUE(invoices.addCalls[0].contains("p_payment_id"));
    EXPECT_FALSE(invoices.addCalls[1].contains("p_payment_id")) << "sent again with the five parameters";
    EXPECT_EQ(fake.table("invoice_payments").rowList().size(), 1);
    const QList<Payment> stored = local.getPayments();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(localRow(stored[0].id)->isSynced);
}

TEST_F(PaymentRepositoryTest, AnotherKeyRefusedIsAFailureNotABooking)
{
    // 23505 is PostgreSQL's code for a broken unique constraint. The constraint named here is not
    // the one on the payment's id, so the reply does not prove that this payment is already
    // booked.
    fake.registerProcedure("add_payment_to_invoice", [](const FakeCall &) {
        return FakeReply::error(
            409, "23505", "duplicate key value violates unique constraint \"one_fee_a_day\"");
    });
    TestEnvironment::setOnline(true);
    EXPECT_TRUE(failureOf(repository.addPayment(paid("p1", "s1", 100)))) << "a refusal, not a booking";
    EXPECT_FALSE(localRow("p1")) << "nothing was booked, nothing is kept as booked";
    EXPECT_TRUE(fake.table("invoice_payments").rowList().isEmpty());
}

TEST_F(PaymentRepositoryTest, AnUpdateThatFindsNoBackendPaymentStaysQueued)
{
    // Added offline, so its create is still in the queue when the update is made and the backend
    // has no row to change.
    const Payment stored = await(repository.addPayment(paid("", "s1", 100, at(2026, 1, 15))));
    TestEnvironment::setOnline(true);
    Payment changed = stored;
    changed.notes = "تصحيح";
    await(repository.updatePayment(changed));
    EXPECT_FALSE(localRow(stored.id)->isSynced) << "its create has not reached the backend yet";
    // The update has to stand behind the create: sent the other way round, it would again find no
    // row.
    ASSERT_EQ(queued().size(), 2);
    EXPECT_EQ(queued()[1].type, SyncOperationType::Update);
    EXPECT_EQ(queued()[1].data.value("record").toObject().value("notes").toString(), "تصحيح");

    const QString backendId = addBackendPayment("s1", 100, at(2026, 1, 10));
    // This payment exists on the backend, so the change is written there directly, the row counts
    // as synced and nothing has to wait.
    await(repository.updatePayment(paid(backendId, "s1", 120, at(2026, 1, 10))));
    EXPECT_TRUE(localRow(backendId)->isSynced);
    EXPECT_EQ(fake.table("invoice_payments").find("id", backendId)->value("amount").toDouble(), 120);

    // The update is tried with 130 and refused. Both the cached copy and the row have to return to
    // 120, and the row to its synced mark, or the app would show an amount the backend does not
    // have.
    fake.failRoute("PATCH", "/rest/v1/invoice_payments", 403);
    EXPECT_TRUE(failureOf(repository.updatePayment(paid(backendId, "s1", 130, at(2026, 1, 10)))));
    EXPECT_EQ(cached(backendId)->amount, 120) << "a refused update puts the earlier copy back";
    EXPECT_EQ(localRow(backendId)->amount, 120);
    EXPECT_TRUE(localRow(backendId)->isSynced);
}

// The student's page offline: the payments the sync pulled for the student, those the cache holds
// and those taken here and not sent yet, each once.
TEST_F(PaymentRepositoryTest, OfflineAStudentsPaymentsAreThePulledCachedAndUnsentOnesEachOnce)
{
    const QString pulledOnly = addBackendPayment("s1", 100, at(2026, 1, 10));
    const QString alsoCached = addBackendPayment("s1", 200, at(2026, 1, 12));
    addBackendPayment("s2", 300, at(2026, 1, 12));
    ASSERT_TRUE(await(PaymentsSync::pull(*sync, centerId)));
    // The second pulled payment is put into the cache as well, so it is found in two places and
    // must still be listed once.
    local.savePayments({ paid(alsoCached, "s1", 200, at(2026, 1, 12)) });
    TestEnvironment::setOnline(false);
    const Payment unsent = await(repository.addPayment(paid("", "s1", 50, at(2026, 1, 15))));

    const QList<Payment> listed = await(repository.getPaymentsByStudent("s1"));

    // The ids are made while the test runs and the order of the list is not the point here, so
    // both sides are sorted before they are compared.
    QStringList ids = idsOf(listed);
    ids.sort();
    QStringList expected { pulledOnly, alsoCached, unsent.id };
    expected.sort();
    EXPECT_EQ(ids, expected);
    TestEnvironment::setOnline(true);
}

TEST_F(PaymentRepositoryTest, OfflineGivesTheStudentsCachedPaymentsAndNeutralFigures)
{
    local.savePayments({ paid("p1", "s1", 100), paid("p2", "s2", 200), paid("p3", "s1", 300) });
    EXPECT_EQ(idsOf(await(repository.getPaymentsByStudent("s1"))), (QStringList { "p1", "p3" }));
    // Offline, the figures only the backend can work out come back as nothing or as default
    // values, and recalculateInvoice() simply ends. They do not throw as the invoice changes do,
    // and no request is tried.
    EXPECT_EQ(await(repository.getOrCreateStudentInvoice(1, "s1", 2026)), std::nullopt);
    EXPECT_EQ(await(repository.getStudentBalance("s1")), StudentBalance {});
    EXPECT_EQ(await(repository.getSiblingInfo("s1")), SiblingInfo {});
    EXPECT_EQ(await(repository.getCenterRevenueReport(1, 2026)), RevenueReport());
    await(repository.recalculateInvoice("inv"));
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(PaymentRepositoryTest, AnOnlineFeeWhoseReplyIsLostIsLookedUpBeforeItIsQueued)
{
    TestEnvironment::setOnline(true);
    // Booked, answer lost: the invoice shows it at once, so it is done and nothing is queued.
    fake.failAfterWork("POST", "/rest/v1/rpc/add_payment_to_invoice", 0);
    // The procedure did its work but the reply never came. Queuing the fee on that failure would
    // book it a second time, so the backend has to be asked first, and its single row settles the
    // matter.
    const QString invoiceId = await(
        repository.recordComplexPayment({ PaymentItem::empty() }, "visa", std::nullopt, "s1", "منى", 450));
    EXPECT_EQ(invoiceId, invoices.invoiceFor("s1", 1, 2026, centerId));
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    const QString bookedId = local.getPayments().first().id;
    EXPECT_TRUE(localRow(bookedId)->isSynced);
    EXPECT_TRUE(queued().isEmpty());

    // Dropped before the backend did anything: not found, so it waits in the queue with its send
    // still open; the next send looks again before it goes.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, QJsonValue(), 1);
    // Since this fee is only queued, the returned id is that of the local payment, unlike the
    // invoice id returned for a booked one.
    const QString localId = await(
        repository.recordComplexPayment({ PaymentItem::empty() }, "cash", std::nullopt, "s1", "منى", 200));
    // The one row is still that of the first fee.
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_FALSE(localRow(localId)->isSynced);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].recordId, localId);
    EXPECT_TRUE(PaymentSendAttempts().attemptOf(localId));
}

// 2,000 payers: their names would make an address far beyond what a gateway takes (414); each
// payment keeps its student's name, and a later read whose names fail keeps the names shown.
TEST_F(PaymentRepositoryTest, TwoThousandPayersKeepTheirNamesAndAFailedNameReadKeepsThePreviousOnes)
{
    TestEnvironment::setOnline(true);
    // Any request with a query longer than 8,192 characters is answered with 414. 2,000 ids of 36
    // characters make 72,000, so the names can arrive only if they are asked for in several
    // smaller requests.
    fake.failWhere([](const FakeRequest &request) { return request.rawQuery.size() > 8 * 1024; }, 414);
    for (int i = 0; i < 2'000; ++i) {
        // The index is padded to twelve digits, so 1,500 ends the id as 000000001500. The check
        // below reads the index back from the last twelve characters and knows from it which name
        // belongs to the student.
        const QString id = QStringLiteral("8d1e2f3a-4b5c-4d6e-9f0a-%1").arg(i, 12, 10, QLatin1Char('0'));
        fake.table("students")
            .insert(QJsonObject { { "id", id }, { "full_name", QStringLiteral("طالب %1").arg(i) } });
        // i % 28 gives 0 to 27, so the day runs from 1 to 28 and is valid.
        addBackendPayment(id, 100, at(2026, 1, 1 + i % 28));
    }
    const auto everyNameKept = [](const QList<Payment> &payments) {
        for (const Payment &payment : payments) {
            if (payment.studentName != QStringLiteral("طالب %1").arg(payment.studentId.right(12).toInt()))
                return false;
        }
        return payments.size() == 2'000;
    };

    // Reading 2,000 payments with their names is allowed a longer limit of its own.
    EXPECT_TRUE(everyNameKept(await(repository.getPayments(), RealTimeLimit::of(60'000))));

    // Makes the cache too old, so the second read asks the backend and meets the failure set up
    // below.
    clock->advance(300'000);
    const QString oneOfThem
        = QStringLiteral("8d1e2f3a-4b5c-4d6e-9f0a-%1").arg(1'500, 12, 10, QLatin1Char('0'));
    // Fails only the request for names that includes student 1,500; the other names could still be
    // read.
    fake.failWhere(
        [&](const FakeRequest &request) {
            return request.path == "/rest/v1/students" && request.param("id").contains(oneOfThem);
        },
        500);
    EXPECT_TRUE(everyNameKept(await(repository.getPayments(), RealTimeLimit::of(60'000))));
    // One failed request for names fails the whole remote read, which is logged once, and the
    // earlier list is given again with every name in place.
    EXPECT_EQ(console.linesStartingWith("❌ [PaymentRepo] Remote fetch failed: ").size(), 1);
}

TEST_F(PaymentRepositoryTest, OnlineTheInvoiceBalanceAndSiblingsArriveAsValues)
{
    TestEnvironment::setOnline(true);
    invoiceItems = QJsonArray {
        QJsonObject { { "course_name", "فيزياء" }, { "group_name", "مجموعة أ" }, { "amount", 250 },
            { "proration_factor", 0.5 } },
        // What the backend may leave out or send as text is read leniently.
        QJsonObject { { "amount", "120.5" }, { "proration_factor", QJsonValue::Null } },
        QJsonObject { { "course_name", "كيمياء" }, { "amount", "غير رقم" } },
    };
    // Changes each invoice answer before it is sent. "remaining" is text on purpose, and the last
    // entry of "payments" is not an object, to show that one odd entry does not spoil the others.
    invoices.shapeAnswer = [this](QJsonObject &answer, const QString &) {
        answer.insert("items", invoiceItems);
        answer.insert("status", "partial");
        answer.insert("paid_amount", 100);
        answer.insert("remaining", "270.5");
        answer.insert("payments",
            QJsonArray { QJsonObject { { "id", "pay-1" }, { "amount", 100 }, { "method", "visa" },
                             { "paid_at", "2026-01-14T21:30:00Z" } },
                QJsonObject { { "id", "pay-2" }, { "amount", 50 } }, "not a payment" });
    };
    const QString invoiceId = invoices.invoiceFor("s1", 1, 2026);
    // The discount and the note are written to the invoice's row, not to the shaped answer above.
    fake.table("student_invoices")
        .update("id", invoiceId, QJsonObject { { "discount_amount", 30 }, { "notes", "خصم شقيق" } });

    const std::optional<StudentInvoice> invoice = await(repository.getOrCreateStudentInvoice(1, "s1", 2026));
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->invoiceId, invoiceId);
    EXPECT_EQ(invoice->anyId(), invoiceId);
    EXPECT_EQ(invoice->status, "partial");
    EXPECT_EQ(invoice->totalAmount, invoices.total);
    EXPECT_EQ(invoice->paidAmount, 100);
    EXPECT_EQ(invoice->remaining, 270.5);
    EXPECT_EQ(invoice->discountAmount, 30);
    EXPECT_EQ(invoice->notes, "خصم شقيق");
    // Text that is a number is read as one, "120.5" as 120.5, and text that is not leaves the
    // amount empty. A missing course stays empty too, while a missing group becomes an empty
    // string.
    EXPECT_EQ(invoice->items,
        (QList<InvoiceItem> {
            { "فيزياء", "مجموعة أ", 250.0, 0.5 },
            { std::nullopt, "", 120.5, std::nullopt },
            { "كيمياء", "", std::nullopt, std::nullopt },
        }));
    EXPECT_EQ(invoice->itemOf("كيمياء"), invoice->items[2]);
    EXPECT_FALSE(invoice->itemOf("أحياء"));
    EXPECT_EQ(invoice->payments,
        (QList<InvoicePayment> {
            { "pay-1", "visa", 100, QDateTime(QDate(2026, 1, 14), QTime(21, 30), Qt::UTC) },
            { "pay-2", "cash", 50, std::nullopt },
        }))
        << "a payment without a method is cash; an entry that is no map is skipped";

    // total_paid is sent as text and has to arrive as the number 900.
    fake.registerProcedure("get_student_balance_summary", [](const FakeCall &) -> FakeReply {
        return QJsonObject { { "total_due", 1500 }, { "total_paid", "900" }, { "balance", 600 } };
    });
    EXPECT_EQ(await(repository.getStudentBalance("s1")), (StudentBalance { 1500, 900, 600, true }));

    // The two students share a phone number and are both accepted in this centre. Asked about s1,
    // the repository counts only the other one: one sibling, s2.
    for (const char *id : { "s1", "s2" }) {
        fake.table("students")
            .insert(
                QJsonObject { { "id", id }, { "full_name", QString("طالب ") + id }, { "phone", "0100" } });
        fake.table("student_enrollments")
            .insert(
                QJsonObject { { "student_id", id }, { "center_id", centerId }, { "status", "accepted" } });
    }
    EXPECT_EQ(await(repository.getSiblingInfo("s1")),
        (SiblingInfo { true, 1, { { "s2", "طالب s2" } }, "طالب s1" }));
}

// The sync's pull leaves the local table as the backend lists the centre's payments: a payment
// undone on the backend goes, one the backend keeps under an id of its own gives way to that row,
// and what the read did not reach back to (a backend that cuts a long answer) stays.
TEST_F(PaymentRepositoryTest, APullDropsTheRowsTheBackendNoLongerListsWithinWhatItReached)
{
    const QString kept = addBackendPayment("s1", 100, at(2026, 1, 10));
    const QString undone = addBackendPayment("s1", 200, at(2026, 1, 12));
    // The first pull brings both payments into the local table, so the second one has something to
    // remove.
    ASSERT_TRUE(await(PaymentsSync::pull(*sync, centerId)));
    // Older than anything the backend lists now, and no longer on it.
    PaymentData old;
    old.id = "long-ago";
    old.centerId = centerId;
    old.studentId = "s1";
    old.amount = 75;
    old.type = "cash";
    old.date = at(2025, 6, 1);
    // Marked as sent, and the desk's row below is copied from this one, so neither can be taken
    // for a payment still waiting to go out.
    old.isSynced = true;
    old.updatedAt = clock->now();
    database->payments().insertOrUpdate(old);
    // Booked by a backend that keeps no payment id: this machine's row under its own id.
    PaymentData desks = old;
    // Same student, amount and day as the row the backend adds next, but under another id. Without
    // the removal the same money would be listed twice.
    desks.id = "desk-own-id";
    desks.amount = 50;
    desks.date = at(2026, 1, 14);
    database->payments().insertOrUpdate(desks);
    const QString backendsCopy = addBackendPayment("s1", 50, at(2026, 1, 14));
    // After this the backend lists payments of 10 and 14 January, and these dates mark how far the
    // second pull reaches.
    fake.table("invoice_payments").remove("id", undone);
    clock->advance(60'000);

    ASSERT_TRUE(await(PaymentsSync::pull(*sync, centerId)));

    QStringList ids;
    for (const PaymentData &row : database->payments().select())
        ids.append(row.id);
    ids.sort();
    // The undone payment of 12 January and the desk's row of 14 January lie within the reach and
    // are no longer listed, so they go. The row of June 2025 is older than 10 January; its absence
    // from the answer proves nothing, so it stays.
    QStringList expected { kept, backendsCopy, "long-ago" };
    expected.sort();
    EXPECT_EQ(ids, expected);
}
