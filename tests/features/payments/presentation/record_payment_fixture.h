#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <optional>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/style_role.h"
#include "features/payments/presentation/record_payment_screen.h"
#include "features/payments/presentation/smart_payment_item_card.h"
#include "features/payments/presentation/smart_student_picker_dialog.h"
#include "features/payments/presentation/student_list_tile.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/widget_test_support.h"
#include "support/await.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The program's router signed in to centre "c1" over the fake backend, whose students come from
// the roster procedure and whose invoice procedures behave as the backend's (one invoice per
// student and month; a payment is an invoice_payments row). The payment form is opened at
// "/payments/record" and driven as a user would; its student's invoice page opens over it.
class RecordPaymentTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");
    static inline const QString formPath = QStringLiteral("/payments/record");
    static inline const QString invoicePrefix = QStringLiteral("/students/smart-invoice/");

    RecordPaymentTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices", "students", "parents" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey(QStringLiteral("invoice_payments"), QStringLiteral("invoice_id"),
            QStringLiteral("student_invoices"));
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        fake.registerProcedure(
            QStringLiteral("get_or_create_student_invoice"), [this](const FakeCall &call) -> FakeReply {
                const QString student = call.params.value("p_student_id").toString();
                const int month = call.params.value("p_month").toInt();
                const int year = call.params.value("p_year").toInt();
                const QString id = QStringLiteral("inv-%1-%2-%3").arg(student).arg(year).arg(month);
                if (!fake.table("student_invoices").find("id", id)) {
                    fake.table("student_invoices")
                        .insert(QJsonObject { { "id", id }, { "student_id", student },
                            { "center_id", call.params.value("p_center_id") }, { "month", month },
                            { "year", year }, { "total_amount", 400 }, { "status", "pending" } });
                }
                return QJsonObject { { "invoice_id", id }, { "total_amount", 400 }, { "paid_amount", 0 },
                    { "status", "pending" } };
            });
        fake.registerProcedure(
            QStringLiteral("add_payment_to_invoice"), [this](const FakeCall &call) -> FakeReply {
                if (refuseNextPayment) {
                    refuseNextPayment = false;
                    return FakeReply::error(400, "P0001", "الفاتورة مغلقة");
                }
                paymentCalls.append(call.params);
                fake.table("invoice_payments")
                    .insert(QJsonObject { { "invoice_id", call.params.value("p_invoice_id") },
                        { "amount", call.params.value("p_amount") },
                        { "payment_method", call.params.value("p_method") },
                        { "notes", call.params.value("p_notes") } });
                return FakeReply::empty();
            });
    }

    // A student of the centre with a grade.
    void addStudent(
        const QString &id, const QString &name, const QString &stage = {}, const QString &phone = {})
    {
        QJsonObject row;
        if (!stage.isEmpty())
            row.insert("stage", stage);
        if (!phone.isEmpty())
            row.insert("phone", phone);
        QJsonObject enrollment;
        if (!stage.isEmpty())
            enrollment.insert("grade_level", stage);
        FakeStudentsRoster::addStudent(fake, id, name, centre, enrollment, row);
    }

    static Student student(const QString &id, const QString &name)
    {
        Student s;
        s.id = id;
        s.name = name;
        return s;
    }

    // The centre's billing type ("monthly", "per_session", "mixed", "disabled").
    void setBilling(const QString &billingType)
    {
        fake.table("centers").update("id", centre,
            QJsonObject { { "billing_config", QJsonObject { { "billing_type", billingType } } } });
        await(centerProvider().loadCenterData());
        settle(50);
    }

    // Signs in (with the billing type given) and opens the form, without a student.
    void openForm(const QString &billingType = QStringLiteral("mixed"))
    {
        signInToCentre(centre);
        setBilling(billingType);
        open(formPath);
        settle(RecordPaymentScreen::fadeMs + 100);
    }

    RecordPaymentScreen *form() const
    {
        return find<RecordPaymentScreen>(QStringLiteral("recordPaymentScreen"));
    }
    QList<SmartPaymentItemCard *> cards() const
    {
        QList<SmartPaymentItemCard *> all = form()->findChildren<SmartPaymentItemCard *>();
        all.removeIf([](SmartPaymentItemCard *card) { return card->isHidden(); });
        return all;
    }
    // The item card at `position`, top to bottom.
    SmartPaymentItemCard *card(int position) const
    {
        return required(cards().value(position), QStringLiteral("the item card at %1").arg(position), form());
    }
    // The form while the router shows it (under a page pushed over it too), or nullptr.
    RecordPaymentScreen *formIfOpen() const
    {
        return router->location() == formPath
            ? window.findChild<RecordPaymentScreen *>(QStringLiteral("recordPaymentScreen"))
            : nullptr;
    }
    template<typename T> static T *in(QWidget *parent, const QString &name)
    {
        return requiredChild<T>(parent, name);
    }
    QString text(const QString &label) const { return find<QLabel>(label)->text(); }
    bool onInvoicePage() const { return router->location().startsWith(invoicePrefix); }

    // Picks the student through the form's picker; the invoice page then opens over the form.
    void pickStudent(const QString &name)
    {
        click(QStringLiteral("studentPickerRow"));
        drive([this, &name] { return shown(QStringLiteral("studentPickerDialog")) && tile(name); });
        click(required(tile(name), QStringLiteral("the picker's tile of \"%1\"").arg(name)));
        drive([this] { return onInvoicePage(); });
    }
    StudentListTile *tile(const QString &name) const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (StudentListTile *candidate : top->findChildren<StudentListTile *>()) {
                if (candidate->isVisible() && candidate->student().name == name)
                    return candidate;
            }
        }
        return nullptr;
    }
    void closeInvoicePage()
    {
        router->pop();
        drive([this] { return router->location() == formPath; });
        settle(50);
    }

    // Types into a field of the form while the invoice page covers it, key by key.
    static void typeInto(QLineEdit *field, const QString &value)
    {
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, value);
    }

    QList<QJsonObject> rosterCalls;
    QList<QJsonObject> paymentCalls;
    bool refuseNextPayment = false;
};
