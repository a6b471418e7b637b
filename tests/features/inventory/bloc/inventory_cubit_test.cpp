/*
 * Checks which state the inventory holder ends in after loads, sales and other writes, and which
 * payment a booklet sale leaves behind. The fixture starts with one material in stock; `run`
 * carries out an operation on `cubit` and waits until it has left the loading state. The tests
 * then read the lists from that state, and the payment from the local payments, where its notes
 * identify it. One test swaps in a repository whose reads fail, to see which failure is shown.
 */
#include "features/inventory/bloc/inventory_cubit.h"

#include <QTest>

#include "features/inventory/inventory_fixture.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payments_local_source.h"
#include "support/real_time_limit.h"

namespace {

// Answers every read with a failure of its own and counts the reads.
class FailingReads final : public InventoryRepository
{
public:
    QCoro::Task<Result<QList<MaterialEntity>>> getMaterials() override
    {
        ++reads;
        // The text names the read it belongs to, which lets the test tell whose failure became the
        // state.
        co_return Failure("Failed to get materials: boom");
    }
    QCoro::Task<Result<QList<MaterialSaleEntity>>> getMaterialSales() override
    {
        ++reads;
        co_return Failure("Failed to get sales: boom");
    }
    QCoro::Task<Result<StudentNames>> getStudentsList() override
    {
        ++reads;
        co_return Failure("Failed to get students list: boom");
    }
    // The writes succeed without storing anything and leave the counter alone, so `reads` counts
    // list reads only.
    QCoro::Task<Result<MaterialEntity>> addMaterial(MaterialEntity material) override
    {
        co_return Success<MaterialEntity> { material };
    }
    QCoro::Task<Result<void>> deleteMaterial(QString) override { co_return Success<void> {}; }
    QCoro::Task<Result<MaterialSaleEntity>> sellMaterial(MaterialSaleEntity sale) override
    {
        co_return Success<MaterialSaleEntity> { sale };
    }

    int reads = 0;
};

class InventoryCubitTest : public InventoryDataTest
{
protected:
    // A stock of 5 is what the sales below reckon with: selling 2 leaves 3, and asking for 6 is
    // refused. It is added through the repository, so the holder has not loaded anything yet.
    InventoryCubitTest() { await(repository->addMaterial(material("m1", 5))); }

    // Leaves the loading state behind before a test looks at the result. The wait ends on an error
    // as well as on loaded lists, so a test that expects one of them has to check which it got.
    void run(QCoro::Task<> work)
    {
        await(std::move(work));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<InventoryLoading>(cubit.state()); },
            RealTimeLimit::of(5000)));
    }

    // std::get throws when the state is anything but InventoryLoaded, so an unexpected error ends
    // the test here instead of passing as an empty list.
    const InventoryLoaded &loaded() const { return std::get<InventoryLoaded>(cubit.state()); }

    // Compares the whole text of the notes; a payment without notes never matches. The result is a
    // copy, so a test may change it and hand it to an update.
    std::optional<Payment> recordedPayment() const
    {
        for (const Payment &payment : PaymentsLocalSource().getPayments()) {
            if (payment.notes == QStringLiteral("شراء ملزمة"))
                return payment;
        }
        return std::nullopt;
    }

    // Accepts any notes that begin with the sale's text, and so still finds a payment whose notes
    // were extended, which recordedPayment no longer does. Empty when there is none.
    QString recordedPaymentNotes() const
    {
        for (const Payment &payment : PaymentsLocalSource().getPayments()) {
            if (payment.notes && payment.notes->startsWith(QStringLiteral("شراء ملزمة")))
                return *payment.notes;
        }
        return {};
    }

    // Declared before `cubit`, which is built with it: members are constructed in this order and
    // destroyed in reverse.
    PaymentRepository payments { NetworkMonitor::instance() };
    InventoryCubit cubit { repository, payments };
};

} // namespace

TEST_F(InventoryCubitTest, AFailingMaterialsReadIsTheErrorShownThoughAllThreeRan)
{
    auto failing = std::make_shared<FailingReads>();
    InventoryCubit holder(failing, payments);
    // Awaited directly, because `run` watches the fixture's `cubit` and not this holder.
    await(holder.loadInventory());
    ASSERT_TRUE(std::holds_alternative<InventoryError>(holder.state()));
    EXPECT_EQ(std::get<InventoryError>(holder.state()).failure.message(), "Failed to get materials: boom");
    // The failed materials read does not stop the other two: all three are counted, though only
    // the first one's message is shown.
    EXPECT_EQ(failing->reads, 3);
}

TEST_F(InventoryCubitTest, LoadsTheCentresInventory)
{
    run(cubit.loadInventory());
    EXPECT_EQ(loaded().materials.size(), 1);
    EXPECT_TRUE(loaded().sales.isEmpty());
    EXPECT_EQ(loaded().students, (StudentNames { { "st1", "منى" }, { "st2", "كريم" } }));
}

TEST_F(InventoryCubitTest, APaidSaleRecordsMoneyReceived)
{
    TestEnvironment::setOnline(true);
    const MaterialSaleEntity sold = sale("ms1", "m1", 2, true);
    run(cubit.sellMaterial(sold, "منى"));

    const std::optional<Payment> payment = recordedPayment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->studentId, "st1");
    EXPECT_EQ(payment->studentName, "منى");
    EXPECT_EQ(payment->status, PaymentStatus::paid);
    // A booklet costs 40, so two make 80, and a paid sale has the full amount as paid. No due date
    // is set, since nothing is left to pay.
    EXPECT_EQ(payment->amount, 80);
    EXPECT_EQ(payment->paidAmount, 80);
    EXPECT_EQ(payment->method, PaymentMethod::cash);
    EXPECT_FALSE(payment->dueDate);
    EXPECT_EQ(payment->paidDate, sold.date);
    EXPECT_EQ(payment->month, Clock::instance().now().toString("yyyy-MM"));
    ASSERT_EQ(loaded().sales.size(), 1) << "the lists were read again";
    // Two of the five were sold. The 3 comes from the lists loaded after the sale, not from a load
    // the test asked for.
    EXPECT_EQ(loaded().materials.first().quantityInStock, 3);

    // A booklet is no tuition: the student's month invoice is left as it was.
    EXPECT_TRUE(invoices.invoiceCalls.isEmpty());
    EXPECT_TRUE(invoices.addCalls.isEmpty());
    EXPECT_EQ(fake.table("invoice_payments").count(), 0);
    // The sale's own payment stays among the centre's payments, after a backend read too, and the
    // sync engine has nothing of it to send.
    PaymentsLocalSource().markStale();
    const QList<Payment> listed = await(payments.getPayments());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().id, payment->id);
    EXPECT_TRUE(payments.isSalePayment(payment->id));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(database->payments().select(Payments::isSynced.equals(false)).isEmpty());
}

TEST_F(InventoryCubitTest, APaidSaleMarkedAgainStaysOffTheInvoice)
{
    TestEnvironment::setOnline(true);
    run(cubit.sellMaterial(sale("ms1", "m1", 2, true), "منى"));
    std::optional<Payment> payment = recordedPayment();
    ASSERT_TRUE(payment);

    // A later change from the payments screen (its notes, say) does not send it to an invoice.
    payment->notes = QStringLiteral("شراء ملزمة - نسختان");
    await(payments.updatePayment(*payment));
    EXPECT_TRUE(invoices.addCalls.isEmpty());
    EXPECT_TRUE(queued().isEmpty());
    // Looked up by the beginning of the notes, because the exact text that recordedPayment
    // searches for is gone after the change.
    EXPECT_EQ(recordedPaymentNotes(), QStringLiteral("شراء ملزمة - نسختان"));
}

TEST_F(InventoryCubitTest, AnUnpaidSaleRecordsAChargeThatSendsNoInvoiceRequest)
{
    TestEnvironment::setOnline(true);
    // Leaves only the sale's own requests to be counted; being online, the test shows that none is
    // sent even when it could be.
    fake.clearRequests();
    run(cubit.sellMaterial(sale("ms1", "m1", 1, false), "منى"));

    const std::optional<Payment> payment = recordedPayment();
    ASSERT_TRUE(payment);
    EXPECT_TRUE(PaymentRepository::isCharge(*payment));
    EXPECT_EQ(payment->status, PaymentStatus::pending);
    EXPECT_EQ(payment->paidAmount, 0);
    EXPECT_FALSE(payment->paidDate);
    // The due date lies seven days after the sale. The comparison is exact, so the clock has to
    // give the same moment here as it gave during the sale.
    EXPECT_EQ(payment->dueDate, Clock::instance().now().addDays(7));
    EXPECT_TRUE(invoices.addCalls.isEmpty());
    EXPECT_EQ(dataRequests(), 0);
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(InventoryCubitTest, ARefusedSaleRecordsNoPayment)
{
    // One more than the five in stock. The refusal comes before anything is written: the stock
    // stays at 5 and no payment appears.
    run(cubit.sellMaterial(sale("ms1", "m1", 6), "منى"));

    ASSERT_TRUE(std::holds_alternative<InventoryError>(cubit.state()));
    EXPECT_EQ(std::get<InventoryError>(cubit.state()).failure.message(),
        "Failed to process sale: Not enough quantity in stock");
    EXPECT_FALSE(recordedPayment());
    EXPECT_EQ(stockOf("m1"), 5);
}

TEST_F(InventoryCubitTest, ASaleIsRecordedWhateverTheInvoicesAnswer)
{
    TestEnvironment::setOnline(true);
    // Makes the invoice route refuse with 403. The sale must not depend on it: the stock drops
    // from 5 to 4 and the 40 for one booklet count as paid.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 403);
    run(cubit.sellMaterial(sale("ms1", "m1", 1), "منى"));

    ASSERT_TRUE(std::holds_alternative<InventoryLoaded>(cubit.state()));
    EXPECT_EQ(stockOf("m1"), 4);
    ASSERT_TRUE(recordedPayment());
    EXPECT_EQ(recordedPayment()->paidAmount, 40);
}

TEST_F(InventoryCubitTest, WritesReadTheListsAgain)
{
    run(cubit.loadInventory());
    // A change behind the holder's back shows only because the lists are read again.
    database->materials().insert(MaterialsCompanion::insert("m2", centerId, "Chemistry", 25));

    run(cubit.addMaterial(material("m3", 8)));
    // "m1", "m2" and "m3" make three; a holder that only appended its own material would show two.
    // Deleting "m1" then leaves two.
    EXPECT_EQ(loaded().materials.size(), 3);

    run(cubit.deleteMaterial("m1"));
    EXPECT_EQ(loaded().materials.size(), 2);

    // A negative quantity is refused, and the error takes the place of the loaded lists, so
    // loaded() must not be called after it.
    run(cubit.addMaterial(material("m4", -2)));
    ASSERT_TRUE(std::holds_alternative<InventoryError>(cubit.state()));
    EXPECT_EQ(std::get<InventoryError>(cubit.state()).failure.message(),
        "Failed to add material: Invalid quantity or price");
}
