/*
 * Checks what the user is told about an expense when the local database cannot be written. The
 * screen is opened first and writes are refused afterwards; each case then sets the connection and
 * the backend, records an expense through the dialog and compares the first new message with the
 * backend's rows and the sync queue.
 */
#include <QComboBox>

#include "core/database/app_database.h"
#include "core/sync/sync_service.h"
#include "payments_screen_fixture.h"
#include "platform/local_storage_status.h"

namespace {

// The payments screen on a machine whose database refuses every write from now on, as a full or
// read-only disk does.
class PaymentsOnARefusingDiskTest : public PaymentsScreenTest
{
protected:
    // Call it after openPayments, which has to save the lists to the caches. SQLite's query_only
    // still lets reads through.
    void refuseWrites() { database->execute(QStringLiteral("PRAGMA query_only = ON")); }

    void recordExpense(const QString &title, const QString &amount)
    {
        ASSERT_NE(openExpenseDialog(), nullptr);
        type("expenseTitleField", title);
        type("expenseAmountField", amount);
        click("saveExpenseButton");
    }

    // Waits for the first message shown after `before` messages.
    QString nextMessage(qsizetype before)
    {
        drive([&] { return snackBarsShown().size() > before; });
        return snackBarsShown().size() > before ? snackBarsShown().at(before) : QString();
    }
};

} // namespace

TEST_F(PaymentsOnARefusingDiskTest, AnExpenseIsAnnouncedAsRecordedOnlyWhenTheBackendOrThisDiskHoldsIt)
{
    const QString recorded = QStringLiteral("تم تسجيل المصروف بنجاح");
    const QString notSaved = QStringLiteral("فشل تسجيل المصروف: لم يُحفظ التغيير على هذا الجهاز: ");
    const struct
    {
        const char *name;
        bool online;
        bool backendAnswers;
        bool isSaved;
    } cases[] = {
        { "offline", false, false, false },
        { "online, the backend gone", true, false, false },
        { "online, the backend takes it", true, true, true },
    };
    openPayments({});
    refuseWrites();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setOnline(c.online);
        if (c.backendAnswers)
            fake.comeBack();
        else
            fake.goAway();
        const qsizetype before = snackBarsShown().size();
        const int backendRows = fake.table("expenses").count();

        // The case name becomes the title, which lets the end of the test tell which expenses were
        // listed.
        recordExpense(QString::fromUtf8(c.name), "250");

        const QString message = nextMessage(before);
        if (c.isSaved) {
            EXPECT_EQ(message, recorded);
            EXPECT_EQ(fake.table("expenses").count(), backendRows + 1);
        } else {
            // Only the beginning is compared, as the cause follows the colon.
            EXPECT_TRUE(message.startsWith(notSaved)) << message.toStdString();
            EXPECT_FALSE(snackBarsShown().mid(before).contains(recorded));
            // An expense reported as lost may be entered again by the user; if it were also
            // queued, it would be booked twice.
            EXPECT_TRUE(sync->queue().operations().isEmpty()) << "nothing is sent later that was told lost";
            EXPECT_EQ(sync->pendingChangesCount(), 0);
        }
        waitUntilLoaded();
    }
    EXPECT_TRUE(LocalStorageStatus::instance().problem().has_value()) << "the banner's cause is known";
    // Only the expense the backend took is listed.
    ASSERT_NE(bloc(), nullptr);
    EXPECT_EQ(bloc()->state().expenses.size(), 1);
    for (const Expense &expense : bloc()->state().expenses)
        EXPECT_FALSE(expense.title == "offline" || expense.title == "online, the backend gone")
            << expense.title.toStdString();
}
