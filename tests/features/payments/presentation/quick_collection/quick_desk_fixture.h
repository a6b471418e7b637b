#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVariantMap>

#include "core/offline/network_monitor.h"
#include "core/routing/app_router.h"
#include "core/utils/wire_formats.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/presentation/quick_collection/quick_action_card.h"
#include "features/payments/presentation/quick_collection/quick_fee_collection_screen.h"
#include "features/payments/presentation/quick_collection/quick_picker_model.h"
#include "features/payments/presentation/quick_collection/quick_student_picker_dialog.h"
#include "platform/clock.h"
#include "support/await.h"
#include "support/fake_invoices.h"
#include "support/fake_students_roster.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"

// The fee desk at "/quick-collection" in the program's router, signed in to centre "c1" over the
// fake backend: course prices in "course_prices_view", students through get_students_roster, and
// invoices kept as the backend keeps them (one per student and month, a payment is one
// invoice_payments row). Today is 15 January 2026.
class QuickDeskTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");
    static inline const QString route = QStringLiteral("/quick-collection");

    QuickDeskTest()
    {
        for (const char *name : { "course_prices_view", "course_prices", "invoice_payments",
                 "student_invoices", "students", "parents" })
            fake.table(QString::fromLatin1(name));
        fake.addForeignKey("invoice_payments", "invoice_id", "student_invoices");
        fake.addForeignKey("students", "parent_id", "parents");
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        invoices.total = 400;
        invoices.shapeAnswer = [this](QJsonObject &answer, const QString &studentId) {
            answer.insert("student_name", studentId);
            answer.insert("items", invoiceItems.value(studentId));
        };
    }

    void addPrice(const QString &id, const QString &subjectName, QJsonObject fields = {})
    {
        fields.insert("id", id);
        fields.insert("center_id", centre);
        fields.insert("subject_name", subjectName);
        if (!fields.contains("is_active"))
            fields.insert("is_active", true);
        if (!fields.contains("session_price"))
            fields.insert("session_price", 50);
        if (!fields.contains("sessions_per_month"))
            fields.insert("sessions_per_month", 8);
        fake.table("course_prices_view").insert(fields);
    }

    void addStudent(const QString &id, const QString &name,
        const QString &grade = QStringLiteral("الصف الأول الثانوي"), const QString &phone = {})
    {
        QJsonObject row;
        if (!phone.isEmpty())
            row.insert("phone", phone);
        FakeStudentsRoster::addStudent(fake, id, name, centre, QJsonObject { { "grade_level", grade } }, row);
    }

    // A payment the backend already holds; gives its id.
    QString addBackendPayment(
        const QString &studentId, double amount, const QDateTime &paidAt, const QString &notes = {})
    {
        QJsonObject row { { "invoice_id",
                              invoices.invoiceFor(studentId, paidAt.date().month(), paidAt.date().year()) },
            { "amount", amount }, { "payment_method", "cash" },
            { "paid_at", WireFormats::isoDateTime(paidAt) } };
        if (!notes.isEmpty())
            row.insert("notes", notes);
        return fake.table("invoice_payments").insert(row).value("id").toString();
    }

    // Opens the desk as the sidebar does (or with an extra map) and waits until it has loaded.
    void openDesk(const QVariantMap &extra = {})
    {
        resize(1400, 900);
        router->go(route, extra.isEmpty() ? QVariant() : QVariant(extra));
        waitUntilLoaded();
    }

    void waitUntilLoaded()
    {
        drive([this] {
            QuickFeeCollectionScreen *shown = desk();
            return shown && shown->isVisible() && !shown->isLoading() && !shown->isSaving();
        });
        settle(100);
    }

    QuickFeeCollectionScreen *desk() const
    {
        return qobject_cast<QuickFeeCollectionScreen *>(shown(QStringLiteral("quickFeeCollectionScreen")));
    }
    QuickActionCard *monthlyCard() const { return find<QuickActionCard>(QStringLiteral("monthlyCard")); }
    QuickActionCard *sessionCard() const { return find<QuickActionCard>(QStringLiteral("sessionCard")); }
    // The text of the shown label of that name, empty when none is shown.
    QString labelText(const QString &name) const
    {
        auto *label = qobject_cast<QLabel *>(shown(name));
        return label ? label->text() : QString();
    }

    QuickStudentPickerDialog *picker() const
    {
        return qobject_cast<QuickStudentPickerDialog *>(shown(QStringLiteral("quickStudentPicker")));
    }

    // Taps the student box and waits until the picker has read the students.
    QuickStudentPickerDialog *openPicker()
    {
        click(find<QWidget>(QStringLiteral("studentBox")));
        drive([this] { return picker() && !picker()->isLoading(); });
        settle(50);
        return required(picker(), QStringLiteral("the student picker"));
    }

    // The names the picker lists, top to bottom.
    QStringList pickerNames() const
    {
        QStringList names;
        if (QuickStudentPickerDialog *open = picker()) {
            for (const Student &student : open->filteredStudents())
                names.append(student.name);
        }
        return names;
    }

    // Clicks the "تحديد" button of the listed student of that name.
    void choosePickerStudent(const QString &name)
    {
        auto *list = find<QListView>(QStringLiteral("pickerList"));
        ASSERT_NE(list, nullptr);
        const int row = int(pickerNames().indexOf(name));
        ASSERT_GE(row, 0) << qPrintable(name);
        const QRect rowRect = list->visualRect(list->model()->index(row, 0));
        const QRect button = QuickPickerDelegate::chooseButtonRect(rowRect, list->layoutDirection());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
        drive([this] { return picker() == nullptr; });
    }

    // Picks the student through the picker and waits for the invoice read that follows.
    void pickStudent(const QString &name)
    {
        const qsizetype invoiceReads
            = fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").size();
        openPicker();
        choosePickerStudent(name);
        if (NetworkMonitor::instance().isOnline())
            drive([&] {
                return fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").size()
                    > invoiceReads;
            });
        settle(200);
    }

    // Taps a card and waits until the desk has finished recording.
    void tap(QuickActionCard *card)
    {
        click(card);
        drive([this] { return desk() && !desk()->isSaving(); });
        settle(100);
    }

    // A second gateway over the same payments cache and database, as the barcode check-in writes
    // through the root's one.
    PaymentRepository otherDesk { NetworkMonitor::instance() };
    QList<QJsonObject> rosterCalls;
    FakeInvoices invoices { fake, centre };
    // The items get_or_create_student_invoice lists for each student.
    QHash<QString, QJsonArray> invoiceItems;
};
