/*
 * Fills the payments desk with varied sample data and renders it, its expenses tab and its two
 * dialogs, checking the texts for readability on the way. Each renderAll call takes a callback
 * that brings the screen into the wanted state and returns the dialog to render, or nullptr for
 * the desk itself. Four files are expected each time, one for each pair of language and theme.
 */
#include <QAbstractScrollArea>

#include "core/l10n/app_strings.h"
#include "payments_screen_fixture.h"
#include "support/readability.h"

namespace {

// Renders the payments screen and its record-payment dialog as users see them into the test
// output's "payments" folder, in both languages and both themes, and checks that no text is cut.
class PaymentsRenderTest : public PaymentsScreenTest
{
protected:
    void openCentreDesk()
    {
        // Long, Latin, very short and empty names, so that the rows are laid out with each kind.
        const QStringList names { "يوسف إبراهيم عبد الرحمن", "Sara Mahmoud", "منى خالد", "لي", "" };
        const PaymentStatus statuses[]
            = { PaymentStatus::paid, PaymentStatus::partial, PaymentStatus::pending, PaymentStatus::overdue };
        const PaymentMethod methods[] = { PaymentMethod::cash, PaymentMethod::vodafoneCash,
            PaymentMethod::bankTransfer, PaymentMethod::instaPay };
        const QStringList months { "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر", "يناير" };
        QList<Payment> payments;
        // Status and method both follow i % 4 and so always pair up the same way, while names
        // repeat every 5 rows and months every 6. Row p1 is partial, by vodafoneCash, with 650.5
        // of 1200 paid on 2 January.
        for (int i = 0; i < 14; ++i) {
            const PaymentStatus status = statuses[i % 4];
            const double paid = status == PaymentStatus::paid ? 1200
                : status == PaymentStatus::partial            ? 650.5
                                                              : 0;
            // Pending and overdue rows have nothing paid and therefore no paid date.
            Payment p = payment(QStringLiteral("p%1").arg(i), names[i % names.size()], 1200, paid, status,
                paid > 0 ? std::optional(at(2026, 1, 1 + i)) : std::nullopt);
            p.method = methods[i % 4];
            p.month = months[i % months.size()];
            payments.append(p);
        }
        openPayments(payments,
            { expense("e1", "إيجار شهر يناير للمقر الرئيسي", 8000, ExpenseCategory::rent, at(2026, 1, 2)),
                expense("e2", "كهرباء ومياه", 1250.5, ExpenseCategory::utilities, at(2026, 1, 9),
                    PaymentMethod::bankTransfer),
                expense("e3", "رواتب المساعدين", 6000, ExpenseCategory::salary, at(2026, 1, 12)),
                expense("e4", "صيانة التكييف", 900, ExpenseCategory::maintenance, at(2025, 12, 20),
                    PaymentMethod::vodafoneCash) },
            1440, 900);
    }
};

} // namespace

TEST_F(PaymentsRenderTest, TheDeskWithPaymentsExpensesAndTheChart)
{
    openCentreDesk();
    ASSERT_NE(shown("revenueChart"), nullptr);
    // The returned callback holds copies of `where` and `scrolled`, so it stays valid after this
    // lambda has returned. It scrolls and settles before checking, so the texts are judged in the
    // position that is rendered.
    const auto readable = [this](const char *where, bool scrolled) {
        return [this, where, scrolled]() -> QWidget * {
            if (scrolled)
                scrollToEnd(find<QAbstractScrollArea>("paymentsScroll"));
            settle();
            expectReadableTexts(&window, QString::fromLatin1(where));
            return nullptr;
        };
    };
    EXPECT_EQ(renderAll("payments", "desk", readable("payments desk", false)).size(), 4);
    EXPECT_EQ(renderAll("payments", "desk_payments", readable("payments list", true)).size(), 4);
    click("expensesTabButton");
    settle();
    EXPECT_EQ(renderAll("payments", "desk_expenses", readable("expenses log", true)).size(), 4);
}

TEST_F(PaymentsRenderTest, TheRecordPaymentDialog)
{
    openCentreDesk();
    const QStringList files = renderAll("payments", "record_payment_dialog", [this]() -> QWidget * {
        // The dialog of the previous round may still be open; it is closed so that a new one is
        // built under the current language and theme.
        if (auto *open = qobject_cast<QDialog *>(shown("recordPaymentDialog")))
            open->reject();
        waitUntilLoaded();
        // p1 is partly paid, with 1200 - 650.5 = 549.5 still due.
        QDialog *dialog = openRecordDialog("p1");
        if (dialog)
            expectReadableTexts(dialog, "record payment dialog");
        return dialog;
    });
    EXPECT_EQ(files.size(), 4);
}

TEST_F(PaymentsRenderTest, TheRecordExpenseDialog)
{
    openCentreDesk();
    const QStringList files = renderAll("payments", "record_expense_dialog", [this]() -> QWidget * {
        if (auto *open = qobject_cast<QDialog *>(shown("recordExpenseDialog")))
            open->reject();
        waitUntilLoaded();
        QDialog *dialog = openExpenseDialog();
        // Saves with no field filled in, so the dialog is rendered as it answers an empty form. It
        // has to stay open, because it is checked and returned below.
        click("saveExpenseButton");
        settle();
        if (dialog)
            expectReadableTexts(dialog, "record expense dialog");
        return dialog;
    });
    EXPECT_EQ(files.size(), 4);
}
