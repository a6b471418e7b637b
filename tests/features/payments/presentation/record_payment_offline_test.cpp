/*
 * Uses the payment form after the connection has gone: the picker lists the cached students, and a
 * payment is stored in the local database and queued for sync instead of being sent to the invoice
 * procedure. Both tests start with goOffline, which fills the cache before it cuts the connection.
 */
#include "features/payments/presentation/record_payment_fixture.h"

#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "features/students/data/students_repository.h"

namespace {

// Signed in while online with the roster read once (so it is cached), then the connection gone:
// the connectivity probe fails and the backend no longer answers.
class RecordPaymentOfflineTest : public RecordPaymentTest
{
protected:
    // The order matters: sign-in, billing and the roster read need the backend, while the form is
    // opened only after it has gone.
    void goOffline()
    {
        addStudent("s1", "Ali Hassan", "الصف الأول الثانوي");
        addStudent("s2", "Mona Ali");
        signInToCentre(centre);
        setBilling("mixed");
        // This read is what puts both students into the cache.
        ASSERT_EQ(await(studentsRepository().getStudents()).size(), 2);
        setOnline(false);
        fake.goAway();
        open(formPath);
        settle(RecordPaymentScreen::fadeMs + 100);
    }
};

} // namespace

// The invoice page opens for s2 without a connection too, and closing it leaves the form with no
// student and its placeholder text.
TEST_F(RecordPaymentOfflineTest, ThePickerListsTheCachedStudentsAndTheFormStartsAfreshAfterTheInvoice)
{
    goOffline();
    click(QStringLiteral("studentPickerRow"));
    drive([this] { return tile("Ali Hassan") && tile("Mona Ali"); });
    click(tile("Mona Ali"));
    drive([this] { return onInvoicePage(); });
    EXPECT_EQ(router->location(), invoicePrefix + "s2");
    closeInvoicePage();
    EXPECT_FALSE(form()->selectedStudent());
    EXPECT_EQ(text("studentName"), "اختر الطالب");
}

TEST_F(RecordPaymentOfflineTest, ARecordingMadeOfflineIsStoredQueuedAndConfirmed)
{
    goOffline();
    pickStudent("Ali Hassan");
    typeInto(in<QLineEdit>(card(0), "itemAmount"), "120");
    in<QAbstractButton>(form(), "payNowButton")->click();
    drive([this] { return router->location() == formPath; });

    EXPECT_TRUE(snackBarsShown().contains("تم تسجيل الدفعة بنجاح (120.00 ج)"));
    const QList<PaymentData> rows = database->payments().select();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().studentId, "s1");
    EXPECT_EQ(rows.first().amount, 120);
    EXPECT_FALSE(rows.first().isSynced);
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.first().tableName, "payments");
    // The queued operation carries the id of the local row, which ties the two together.
    EXPECT_EQ(queued.first().recordId, rows.first().id);
    EXPECT_TRUE(paymentCalls.isEmpty());
}
