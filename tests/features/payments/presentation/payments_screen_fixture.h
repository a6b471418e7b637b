#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include "core/utils/wire_formats.h"
#include "features/payments/bloc/payments_bloc.h"
#include "features/payments/data/expenses_local_source.h"
#include "features/payments/data/payments_local_source.h"
#include "features/payments/presentation/payment_row.h"
#include "features/payments/presentation/payments_screen.h"
#include "platform/clock.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The payments screen as the program shows it at "/payments", signed in to centre "c1" over the
// fake backend (15 January 2026 on the test clock). The lists start from the payments and expenses
// caches the repositories read first; the backend books money received as its invoice procedures
// do, recording every payment it was given.
class PaymentsScreenTest : public ScreenTest
{
protected:
    PaymentsScreenTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "students", "parents", "expenses" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("students", "parent_id", "parents");
        fake.registerProcedure("get_or_create_student_invoice", [this](const FakeCall &call) -> FakeReply {
            const QString id = QStringLiteral("inv-") + call.params.value("p_student_id").toString();
            if (!invoiceExists(id)) {
                fake.table("student_invoices")
                    .insert(QJsonObject { { "id", id }, { "student_id", call.params.value("p_student_id") },
                        { "center_id", call.params.value("p_center_id") },
                        { "month", call.params.value("p_month") }, { "year", call.params.value("p_year") } });
            }
            return QJsonObject { { "invoice_id", id } };
        });
        fake.registerProcedure("add_payment_to_invoice", [this](const FakeCall &call) -> FakeReply {
            booked.append(call.params);
            fake.table("invoice_payments")
                .insert(QJsonObject { { "invoice_id", call.params.value("p_invoice_id") },
                    { "amount", call.params.value("p_amount") },
                    { "payment_method", call.params.value("p_method") },
                    { "paid_at", WireFormats::isoDateTime(Clock::instance().now()) } });
            return FakeReply::empty();
        });
    }

public:
    static QDateTime at(int year, int month, int day)
    {
        return QDateTime(QDate(year, month, day), QTime(10, 0));
    }

    static Payment payment(const QString &id, const QString &student, double amount, double paidAmount,
        PaymentStatus status, std::optional<QDateTime> paidDate = at(2026, 1, 10))
    {
        Payment p;
        p.id = id;
        p.studentId = QStringLiteral("s-") + id;
        p.studentName = student;
        p.amount = amount;
        p.paidAmount = paidAmount;
        p.status = status;
        p.month = QStringLiteral("يناير");
        p.monthYear = QStringLiteral("2026-01");
        p.paidDate = paidDate;
        return p;
    }

    static Expense expense(const QString &id, const QString &title, double amount, ExpenseCategory category,
        const QDateTime &date = at(2026, 1, 5), PaymentMethod method = PaymentMethod::cash)
    {
        Expense e;
        e.id = id;
        e.title = title;
        e.amount = amount;
        e.category = category;
        e.method = method;
        e.date = date;
        e.createdAt = date;
        return e;
    }

protected:
    // Signs the owner of "c1" in, puts the lists in the caches and opens the screen at that size;
    // waits for its first load.
    void openPayments(const QList<Payment> &payments, const QList<Expense> &expenses = {}, int width = 1440,
        int height = 900)
    {
        signInToCentre();
        PaymentsLocalSource().savePayments(payments);
        ExpensesLocalSource().saveExpenses(expenses);
        open(QStringLiteral("/payments"), width, height);
        waitUntilLoaded();
    }

    PaymentsScreen *screen() const
    {
        return qobject_cast<PaymentsScreen *>(shown(QStringLiteral("paymentsScreen")));
    }
    PaymentsBloc *bloc() const { return screen() ? screen()->bloc() : nullptr; }

    // Waits until the state holder is neither loading nor about to, and the page shows its state.
    void waitUntilLoaded()
    {
        drive([this] {
            const PaymentsBloc *holder = bloc();
            return holder && holder->state().status != PaymentsLoadingStatus::loading
                && holder->state().status != PaymentsLoadingStatus::initial;
        });
        settle(100);
    }

    QString labelText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        return label ? label->text() : QString();
    }

    PaymentRow *row(const QString &paymentId) const
    {
        return qobject_cast<PaymentRow *>(shown(QStringLiteral("paymentRow_") + paymentId));
    }

    // The ids of the payment rows shown, top to bottom.
    QStringList shownPaymentIds() const
    {
        QList<PaymentRow *> rows = window.findChildren<PaymentRow *>();
        rows.removeIf([](PaymentRow *r) { return !r->isVisible(); });
        std::sort(rows.begin(), rows.end(), [](PaymentRow *a, PaymentRow *b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList ids;
        for (PaymentRow *r : rows)
            ids.append(r->payment().id);
        return ids;
    }

    static QString cellText(QWidget *row, const char *name)
    {
        auto *label = row ? row->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QString();
    }

    // Clicks the row's record button and waits for the dialog.
    QDialog *openRecordDialog(const QString &paymentId)
    {
        PaymentRow *r = required(row(paymentId), QStringLiteral("the row of payment \"%1\"").arg(paymentId));
        click(required(r->findChild<QWidget *>(QStringLiteral("recordPaymentAction")),
            QStringLiteral("the row's record button"), r));
        drive([this] { return shown(QStringLiteral("recordPaymentDialog")) != nullptr; });
        settle();
        return required(qobject_cast<QDialog *>(shown(QStringLiteral("recordPaymentDialog"))),
            QStringLiteral("the record payment dialog"));
    }

    QDialog *openExpenseDialog()
    {
        click(QStringLiteral("recordExpenseButton"));
        drive([this] { return shown(QStringLiteral("recordExpenseDialog")) != nullptr; });
        settle();
        return required(qobject_cast<QDialog *>(shown(QStringLiteral("recordExpenseDialog"))),
            QStringLiteral("the expense dialog"));
    }

    // Waits until `text` has been shown in a message bar.
    bool waitForMessage(const QString &text)
    {
        return drive([&] { return snackBarsShown().contains(text); });
    }

    // The parameters of every add_payment_to_invoice call.
    QList<QJsonObject> booked;

private:
    bool invoiceExists(const QString &id)
    {
        for (const QJsonObject &row : fake.table("student_invoices").rowList()) {
            if (row.value("id").toString() == id)
                return true;
        }
        return false;
    }
};
