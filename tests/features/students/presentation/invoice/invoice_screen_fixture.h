/*
 * Prepares a student, a fake invoice backend and the helpers that the invoice tests share. The
 * registered procedures work on the fake's tables and on the members below, so a test changes what
 * the page sees by changing those before a load. Opening the invoice signs in, opens the students
 * page and pushes the invoice on top, then waits until it has loaded. After that the helpers read
 * labels from the page and requests from the fake.
 */
#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

#include "core/routing/app_router.h"
#include "core/sync/sync_service.h"
#include "core/utils/wire_formats.h"
#include "features/students/presentation/invoice/smart_invoice_screen.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/fake_invoices.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"
#include "support/screen_test.h"

// The invoice screen of student "s1" (منى) of centre "c1" as the program shows it, over the fake
// backend's invoice procedures, which behave as the backend's: one invoice per month, its payments
// the invoice_payments rows, its discount the student_invoices row, the remaining amount what the
// total, discount and payments leave. `answers` overrides fields of one month's answer ("2026-01").
class InvoiceScreenTest : public ScreenTest
{
protected:
    static constexpr const char *centerId = "c1";

    InvoiceScreenTest()
    {
        for (const char *name : { "students", "student_invoices", "invoice_payments" })
            fake.table(QString::fromLatin1(name));
        // Ties each payment to an invoice row, which is why addPayment() makes sure that the row
        // exists first.
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        FakeStudentsRoster::addStudent(
            fake, "s1", QStringLiteral("منى"), centerId, {}, { { "phone", "01011112222" } });

        // Runs at every load, so rows, payments and overrides changed after the page was opened
        // show up at the next reload.
        fake.registerProcedure("get_or_create_student_invoice", [this](const FakeCall &call) -> FakeReply {
            return invoiceOf(call.params.value("p_month").toInt(), call.params.value("p_year").toInt());
        });
        fake.registerProcedure(
            "get_student_balance_summary", [this](const FakeCall &) -> FakeReply { return balance; });
        // The payment is kept under the desk's own id, as the backend's procedure keeps it.
        fake.registerProcedure("add_payment_to_invoice", [this](const FakeCall &call) -> FakeReply {
            return FakeInvoices::bookPayment(fake, call.params, Clock::instance().now());
        });
        // Only deletes the payment. The paid and remaining amounts need no update, as invoiceOf()
        // adds them up anew each time, and the recalculation below can therefore answer with
        // nothing.
        fake.registerProcedure("undo_payment_from_invoice", [this](const FakeCall &call) -> FakeReply {
            fake.table("invoice_payments").remove("id", call.params.value("p_payment_id"));
            return FakeReply::empty();
        });
        fake.registerProcedure(
            "recalculate_invoice_total", [](const FakeCall &) -> FakeReply { return FakeReply::empty(); });
    }

    // The year comes first and the month is padded to two digits: keyOf(1, 2026) gives "2026-01".
    // The same key serves totals, answers and the invoice id.
    static QString keyOf(int month, int year)
    {
        return QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    }
    static QString invoiceIdOf(int month, int year) { return QStringLiteral("inv-") + keyOf(month, year); }

    // Creates the month's row on first use, then builds the answer from the row and its payments.
    // Repeated calls for a month find the same row and never add a second one.
    QJsonObject invoiceOf(int month, int year)
    {
        const QString id = invoiceIdOf(month, year);
        FakeTable &rows = fake.table("student_invoices");
        // The total is taken from totals only here, so a test must set it before the month is
        // first used, and addPayment() counts as a use.
        if (!rows.find("id", id)) {
            rows.insert(QJsonObject { { "id", id }, { "student_id", "s1" }, { "center_id", centerId },
                { "month", month }, { "year", year },
                { "total_amount", totals.value(keyOf(month, year), 500) }, { "status", "pending" },
                { "discount_amount", 0 } });
        }
        const QJsonObject row = *rows.find("id", id);
        const double total = row.value("total_amount").toDouble();
        QJsonArray payments;
        double paid = 0;
        for (const QJsonObject &payment : fake.table("invoice_payments").findAll("invoice_id", id)) {
            payments.append(
                QJsonObject { { "id", payment.value("id") }, { "amount", payment.value("amount") },
                    { "method", payment.value("payment_method") }, { "paid_at", payment.value("paid_at") } });
            paid += payment.value("amount").toDouble();
        }
        // With a total of 500, no discount and 200 paid, 300 remains and the status is "partial".
        // Nothing paid is tested first, so an invoice whose discount covers the whole total still
        // says "pending".
        const double remaining = total - row.value("discount_amount").toDouble() - paid;
        QJsonObject answer { { "invoice_id", id }, { "id", id }, { "student_name", "منى" },
            { "total_amount", total }, { "paid_amount", paid }, { "remaining", remaining },
            { "status",
                paid <= 0            ? "pending"
                    : remaining <= 0 ? "paid"
                                     : "partial" },
            { "items",
                QJsonArray { QJsonObject {
                    { "course_name", "رياضيات" }, { "group_name", "مجموعة السبت" }, { "amount", total } } } },
            { "payments", payments } };
        // Laid over the finished answer, so they win and nothing is recomputed: a "remaining"
        // overridden to 0 leaves the paid amount and the status as they were.
        const QJsonObject overrides = answers.value(keyOf(month, year));
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            answer.insert(it.key(), it.value());
        return answer;
    }

    // A payment already made on that month's invoice.
    QString addPayment(int month, int year, double amount, const QString &method, const QString &paidAt)
    {
        // Called for its side effect of creating the invoice row that the payment refers to.
        invoiceOf(month, year);
        return fake.table("invoice_payments")
            .insert(QJsonObject { { "invoice_id", invoiceIdOf(month, year) }, { "amount", amount },
                { "payment_method", method }, { "paid_at", paidAt } })
            .value("id")
            .toString();
    }

    void setStudentDiscount(const QString &type, double value, const QJsonValue &reason = QJsonValue::Null)
    {
        // Changes a copy of the row and puts it back in place of the old one, so the other fields,
        // such as the phone that siblings share, are kept.
        QJsonObject row = *fake.table("students").find("id", "s1");
        row.insert("discount_type", type);
        row.insert("discount_value", value);
        row.insert("discount_reason", reason);
        fake.table("students").remove("id", "s1");
        fake.table("students").insert(row);
    }

    // Students of the centre with the same phone as "s1".
    void addSiblings(int count)
    {
        // The ids are sib1, sib2 and so on from 1 at each call, so call this once per test with
        // the full count.
        for (int i = 1; i <= count; ++i)
            FakeStudentsRoster::addStudent(fake, QStringLiteral("sib%1").arg(i),
                QStringLiteral("أخ %1").arg(i), centerId, {}, { { "phone", "01011112222" } });
    }

    // Signs in and opens the invoice as another screen pushes it, with the student's name.
    void openInvoice(int width = 1100, int height = 900)
    {
        signInToCentre(QString::fromLatin1(centerId));
        open(QStringLiteral("/students"), width, height);
        // Started without waiting for its result; the page's own loading state tells when it is
        // ready.
        Async::start(router->pushNamed(
            "smartInvoice", { { "studentId", "s1" } }, QVariantMap { { "studentName", "منى" } }));
        waitUntilLoaded();
    }

    // Null while the invoice page is not shown, so callers test it before use.
    SmartInvoiceScreen *screen() const
    {
        return qobject_cast<SmartInvoiceScreen *>(shown(QStringLiteral("smartInvoiceScreen")));
    }

    void waitUntilLoaded()
    {
        // The page is looked up anew at each check, since it may not exist yet. The condition also
        // holds before a load has begun, so call this after the step that starts one.
        drive([this] { return screen() && !screen()->state().isLoading; });
        settle(50);
    }

    // A missing label gives an empty text, so a comparison fails with a readable message instead
    // of a crash. Use shown() to tell a missing label from an empty one.
    QString text(const QString &label) const
    {
        auto *found = find<QLabel>(label);
        return found ? found->text() : QString();
    }

    QString colorOf(const QString &label) const
    {
        auto *found = find<QLabel>(label);
        return found ? found->palette().color(QPalette::WindowText).name() : QString();
    }

    // Procedures are called by POST under the rpc path, so only the procedure's name is needed.
    QList<FakeRequest> calls(const QString &procedure) const
    {
        return fake.requestsTo("POST", QStringLiteral("/rest/v1/rpc/") + procedure);
    }

    // Requests that changed an invoice row directly (discounts).
    QList<FakeRequest> invoiceWrites() const { return fake.requestsTo("PATCH", "/rest/v1/student_invoices"); }

    // Clicks the button and waits until the page has loaded again.
    void clickAndWait(const QString &button)
    {
        click(button);
        waitUntilLoaded();
    }

    // Fixes the local zone, so that expected dates do not depend on the machine that runs the
    // tests.
    ScopedTimeZone zone { "Africa/Cairo" };
    // Keyed by keyOf(); a month without an entry gets 500.
    QHash<QString, double> totals;
    QHash<QString, QJsonObject> answers;
    // A fixed answer, 1500 due less 900 paid, that does not follow the payments made in a test.
    QJsonObject balance { { "total_due", 1500 }, { "total_paid", 900 }, { "balance", 600 } };
};
