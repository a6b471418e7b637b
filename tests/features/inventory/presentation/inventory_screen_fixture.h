#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/database/app_database.h"
#include "core/routing/app_router.h"
#include "features/inventory/bloc/inventory_cubit.h"
#include "features/inventory/presentation/material_card.h"
#include "features/inventory/presentation/material_inventory_screen.h"
#include "features/payments/data/payments_local_source.h"
#include "shared/widgets/stat_card.h"
#include "support/await.h"
#include "support/fake_invoices.h"
#include "support/screen_test.h"

// The program's router signed in to centre "c1", whose local students are st1 (منى) and st2
// (كريم); a student of centre "c2" is also on this machine. Materials and sales are put straight
// into the local database; the screen is opened at "/inventory" and driven as a user would.
class InventoryScreenTest : public ScreenTest
{
protected:
    static inline const QString centre = QStringLiteral("c1");

    InventoryScreenTest()
    {
        for (const char *name : { "invoice_payments", "student_invoices" })
            fake.table(QString::fromLatin1(name));
        addStudent("st1", centre, QStringLiteral("منى"));
        addStudent("st2", centre, QStringLiteral("كريم"));
        addStudent("st9", QStringLiteral("c2"), QStringLiteral("طالب آخر"));
    }

    void addStudent(const QString &id, const QString &center, const QString &name)
    {
        StudentsCompanion row;
        row.id = id;
        row.centerId = center;
        row.name = name;
        row.phone = QStringLiteral("01012345678");
        row.stage = QStringLiteral("الصف الأول الثانوي");
        row.status = QStringLiteral("active");
        row.isSynced = true;
        database->students().insertOrReplace(row);
    }

    void addMaterial(const QString &id, const QString &name, qint64 stock, double price = 40)
    {
        MaterialsCompanion row = MaterialsCompanion::insert(id, centre, name, price);
        row.quantityInStock = stock;
        database->materials().insertOrReplace(row);
    }

    void addSale(
        const QString &id, const QString &studentId, qint64 quantity, const QDateTime &date, bool paid = true)
    {
        MaterialSalesCompanion row
            = MaterialSalesCompanion::insert(id, centre, "m1", studentId, quantity, 40.0 * double(quantity));
        row.date = date;
        row.isPaid = paid;
        database->materialSales().insert(row);
    }

    // Opens the screen and waits until its first load has ended.
    void openInventory(int width = 1280, int height = 860)
    {
        signInToCentre(centre);
        open(QStringLiteral("/inventory"), width, height);
        waitUntilSettled();
    }

    InventoryCubit *cubit() const
    {
        auto *screen = shown("materialInventoryScreen");
        return screen ? static_cast<MaterialInventoryScreen *>(screen)->cubit() : nullptr;
    }

    // Waits until the holder has ended its load or write and the page shows what it gave.
    void waitUntilSettled()
    {
        ASSERT_TRUE(drive([this] {
            InventoryCubit *holder = cubit();
            if (!holder)
                return false;
            if (std::holds_alternative<InventoryLoaded>(holder->state()))
                return shown("inventoryPage") != nullptr;
            return std::holds_alternative<InventoryError>(holder->state())
                && shown("inventoryErrorText") != nullptr;
        }));
    }

    // The search field of the page's search bar.
    void search(const QString &text)
    {
        auto *field = find<QWidget>("inventorySearch")->findChild<QLineEdit *>("searchField");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    QList<MaterialCard *> cards() const
    {
        QList<MaterialCard *> visible;
        for (MaterialCard *card : window.findChildren<MaterialCard *>()) {
            if (card->isVisible())
                visible.append(card);
        }
        return visible;
    }

    MaterialCard *card(const QString &name) const
    {
        for (MaterialCard *candidate : cards()) {
            if (candidate->accessibleName() == name)
                return candidate;
        }
        throw MissingWidget(QStringLiteral("the card of material \"%1\"").arg(name), &window);
    }

    // The card's button of that name.
    static QAbstractButton *button(QWidget *card, const char *name)
    {
        return required(card->findChild<QAbstractButton *>(QString::fromLatin1(name)),
            QStringLiteral("the card's \"%1\"").arg(QLatin1String(name)), card);
    }

    static QString text(QWidget *parent, const QString &name)
    {
        auto *label = parent ? parent->findChild<QLabel *>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }

    QString statValue(const QString &name) const { return find<StatCard>(name)->value(); }
    QString labelText(const QString &name) const { return find<QLabel>(name)->text(); }

    // The rows of the sales tab as shown, top to bottom.
    QList<QWidget *> saleRows() const
    {
        QList<QWidget *> rows;
        for (QWidget *row : window.findChildren<QWidget *>("saleRow")) {
            if (row->isVisible())
                rows.append(row);
        }
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        return rows;
    }

    std::optional<Payment> recordedPayment() const
    {
        for (const Payment &payment : PaymentsLocalSource().getPayments()) {
            if (payment.notes == QStringLiteral("شراء ملزمة"))
                return payment;
        }
        return std::nullopt;
    }

    // The student invoices of the backend, so that a paid sale is booked.
    FakeInvoices invoices { fake, centre };
};
