/*
 * Drives the inventory screen as a user would, by clicks and typed text, and compares what is
 * shown with what ends up in the local database. Most tests put rows into the tables first, open
 * the screen, act, and wait with a condition until the page has caught up. Loads and writes end
 * later than the click that starts them, so results are checked only after such a wait. Labels are
 * compared as exact Arabic text.
 */
#include "inventory_screen_fixture.h"

#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "features/inventory/data/inventory_repository_impl.h"
#include "features/payments/data/payment_repository.h"
#include "shared/widgets/enter_presses_buttons.h"
#include "support/scoped_time_zone.h"

namespace {

using InventoryScreenFlow = InventoryScreenTest;

} // namespace

TEST_F(InventoryScreenFlow, WithoutACentreOnlyTheNoticeIsShownAndNoHolderIsMade)
{
    // The screen is built by hand instead of through the router, to give it a provider without a
    // centre while the rest of the environment still exists.
    CenterProvider noCentre;
    PaymentRepository payments { NetworkMonitor::instance() };
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *screen = new MaterialInventoryScreen(
        std::make_shared<InventoryRepositoryImpl>(database), payments, noCentre);
    layout->addWidget(screen);
    host.resize(900, 600);
    host.show();
    // Waits first, so that a view or a holder made with a delay would be there to fail the checks
    // below.
    settle(500);

    auto *notice = screen->findChild<QLabel *>("noCentreText");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("لم يتم العثور على بيانات الحساب"));
    EXPECT_EQ(screen->cubit(), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>("materialInventoryView"), nullptr);
}

TEST_F(InventoryScreenFlow, StockBadgesAndTheLowStockFigure)
{
    // The cases sit on the edges: 0 is sold out and cannot be sold, 5 is the last stock that
    // counts as low, and 6 is the first that is available.
    const struct
    {
        const char *name;
        qint64 stock;
        QString badge;
        bool canSell;
    } cases[] = {
        { "Out", 0, QStringLiteral("نفد المخزون"), false },
        { "Five", 5, QStringLiteral("منخفض (5)"), true },
        { "Six", 6, QStringLiteral("متوفر (6)"), true },
    };
    // The name also serves as the id, so the three rows stay apart.
    for (const auto &c : cases)
        addMaterial(QString::fromLatin1(c.name), QString::fromLatin1(c.name), c.stock);
    openInventory();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MaterialCard *shownCard = card(QString::fromLatin1(c.name));
        ASSERT_NE(shownCard, nullptr);
        EXPECT_EQ(text(shownCard, "stockBadge"), c.badge);
        EXPECT_EQ(text(shownCard, "materialPrice"), QStringLiteral("السعر: 40 ج.م"));
        EXPECT_EQ(button(shownCard, "sellButton")->isEnabled(), c.canSell);
    }
    // The low-stock figure includes the sold-out material: stocks 0 and 5 make 2. The other card
    // counts 3 titles, and its subtitle adds the copies, 0 + 5 + 6 = 11.
    EXPECT_EQ(statValue("lowStockStat"), QStringLiteral("2 ملزمة"));
    EXPECT_EQ(statValue("stockStat"), QStringLiteral("3 ملزمة"));
    EXPECT_EQ(find<StatCard>("stockStat")->subtitle(), QStringLiteral("11 نسخة بالخزينة"));
}

TEST_F(InventoryScreenFlow, TheSearchIgnoresLatinCaseAndLeavesFiguresCountsAndSalesAlone)
{
    addMaterial("m1", "Physics Notes", 9);
    addMaterial("m2", "chemistry", 9);
    addSale("ms1", "st1", 2, QDateTime(QDate(2026, 1, 14), QTime(11, 0)));
    openInventory();

    // The figures below must still describe the whole stock while one card is visible: 2
    // materials, and 2 copies at 40 make sales of 80. Computing them from the filtered list would
    // change them.
    search("PHYS");
    ASSERT_TRUE(drive([this] { return cards().size() == 1; }));
    EXPECT_EQ(cards().first()->accessibleName(), "Physics Notes");
    EXPECT_EQ(statValue("stockStat"), QStringLiteral("2 ملزمة"));
    EXPECT_EQ(statValue("salesStat"), QStringLiteral("80 ج.م"));
    EXPECT_EQ(find<QPushButton>("stockTab")->text(), QStringLiteral("المخزون الحالي (2)"));
    EXPECT_EQ(find<QPushButton>("salesTab")->text(), QStringLiteral("سجل المبيعات (1)"));

    search("biology");
    ASSERT_TRUE(drive([this] { return shown("stockEmpty") != nullptr; }));
    // An empty search has its own title; a centre with no materials at all shows another one, as
    // the delete test checks.
    EXPECT_EQ(text(shown("stockEmpty"), "emptyTitle"), QStringLiteral("لا توجد نتائج مطابقة للبحث"));

    // The search text is still "biology" here, so the sale staying listed shows that the filter
    // does not reach this tab.
    click("salesTab");
    ASSERT_TRUE(drive([this] { return saleRows().size() == 1; }));
}

TEST_F(InventoryScreenFlow, SalesNewestFirstWithAnUnknownStudentAtTheLocalTimeTheyWereMade)
{
    // Two hours ahead of UTC: a sale shown at its UTC time would read 07:00.
    ScopedTimeZone zone("EET-2");
    addMaterial("m1", "Grammar", 9);
    // Created after the time zone is set, because the local time is turned into an instant with
    // the zone then in force. The older sale is inserted first, so plain insertion order would
    // fail the newest-first check.
    addSale("old", "st1", 1, QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    // No student has the id "ghost", so the row has to fall back to the text for an unknown
    // student. It is also the unpaid one, which makes the two badges differ.
    addSale("new", "ghost", 3, QDateTime(QDate(2026, 1, 14), QTime(18, 30)), false);
    openInventory();

    click("salesTab");
    ASSERT_TRUE(drive([this] { return saleRows().size() == 2; }));
    const QList<QWidget *> rows = saleRows();
    EXPECT_EQ(text(rows[0], "saleStudent"), QStringLiteral("طالب غير معروف"));
    EXPECT_TRUE(text(rows[0], "saleDetails").startsWith(QStringLiteral("الكمية: 3 | التاريخ: ")));
    EXPECT_EQ(text(rows[0], "saleTotal"), QStringLiteral("120 ج.م"));
    EXPECT_EQ(text(rows[0], "salePaidBadge"), QStringLiteral("آجل"));
    EXPECT_EQ(text(rows[1], "saleStudent"), QStringLiteral("منى"));
    EXPECT_EQ(text(rows[1], "salePaidBadge"), QStringLiteral("مدفوع"));
    // Built with the same Arabic locale and pattern as the screen's text, so the digits and the
    // morning mark come from the locale and are not written out here.
    const QString soldAtNine
        = QLocale(QLocale::Arabic)
              .toString(QDateTime(QDate(2026, 1, 2), QTime(9, 0)), QStringLiteral("yyyy-MM-dd • hh:mm a"));
    EXPECT_EQ(text(rows[1], "saleDetails").toStdString(),
        (QStringLiteral("الكمية: 1 | التاريخ: ") + soldAtNine).toStdString());
}

TEST_F(InventoryScreenFlow, TypingMoreThanTheStockSellsTheWholeStock)
{
    addMaterial("m1", "Grammar", 10);
    openInventory();

    click(button(card("Grammar"), "sellButton"));
    ASSERT_TRUE(drive([this] { return shown("sellMaterialDialog") != nullptr; }));
    EXPECT_EQ(find<QComboBox>("studentCombo")->count(), 2) << "the centre's students only";
    choose("studentCombo", QStringLiteral("كريم"));
    // The total follows the quantity that can really be sold: 50 is held to the stock of 10, so 10
    // × 40 = 400. Letters count as one copy, which gives 40.
    type("sellQuantityField", "50");
    EXPECT_EQ(labelText("sellTotal"), QStringLiteral("400 ج.م"));
    type("sellQuantityField", "abc");
    EXPECT_EQ(labelText("sellTotal"), QStringLiteral("40 ج.م"));
    // Typed again because the field still holds letters, and confirming now would not sell the
    // whole stock.
    type("sellQuantityField", "50");
    click("confirmSaleButton");

    // All three conditions are needed: the dialog may close before the reload ends, and the list
    // of cards must not be empty before its first card is read. The sold-out badge shows that the
    // new stock has arrived.
    ASSERT_TRUE(drive([this] {
        return shown("sellMaterialDialog") == nullptr && !cards().isEmpty()
            && text(cards().first(), "stockBadge") == QStringLiteral("نفد المخزون");
    }));
    waitUntilSettled();
    const QList<MaterialSale> sales = database->materialSales().select();
    ASSERT_EQ(sales.size(), 1);
    EXPECT_EQ(sales.first().quantity, 10);
    EXPECT_EQ(sales.first().studentId, "st2");
    EXPECT_EQ(sales.first().totalPrice, 400);
    // The sale also produces a payment of its own, found by its note, in the name of the chosen
    // student. It must not be booked on a tuition invoice, so the backend's payment table stays
    // empty.
    const std::optional<Payment> payment = recordedPayment();
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->status, PaymentStatus::paid);
    EXPECT_EQ(payment->studentName, QStringLiteral("كريم"));
    EXPECT_TRUE(invoices.addCalls.isEmpty()) << "a booklet is no tuition paid on the month's invoice";
    EXPECT_EQ(fake.table("invoice_payments").count(), 0);
}

TEST_F(InventoryScreenFlow, TheAddDialogRefusesWhatIsNotAnAmount)
{
    openInventory();
    // Each case has one wrong field, so the message must appear under exactly that one. A name of
    // two spaces counts as empty, and the price tells a missing value from one that is not a
    // number.
    const struct
    {
        const char *name;
        QString title, price, quantity;
        QString field, message;
    } cases[] = {
        { "empty name", "  ", "50", "10", "materialNameError", QStringLiteral("يرجى إدخال اسم الملزمة") },
        { "empty price", "Grammar", "", "10", "materialPriceError", QStringLiteral("مطلوب") },
        { "letters for a price", "Grammar", "abc", "10", "materialPriceError",
            QStringLiteral("يرجى إدخال مبلغ صالح") },
        { "a negative stock", "Grammar", "50", "-3", "materialQuantityError",
            QStringLiteral("يرجى إدخال كمية صالحة") },
        { "empty stock", "Grammar", "50", "", "materialQuantityError", QStringLiteral("مطلوب") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is opened and cancelled in each case, so an error or text of the previous
        // case cannot make this one pass.
        click("addMaterialButton");
        ASSERT_TRUE(drive([this] { return shown("addMaterialDialog") != nullptr; }));
        type("materialNameField", c.title);
        type("materialPriceField", c.price);
        type("materialQuantityField", c.quantity);
        click("saveMaterialButton");
        EXPECT_TRUE(shown("addMaterialDialog")) << "stays open";
        EXPECT_EQ(labelText(c.field), c.message);
        click("cancelButton");
        ASSERT_TRUE(drive([this] { return shown("addMaterialDialog") == nullptr; }));
    }
    // Counted after all the cases: neither the refused saves nor the cancelled dialogs may have
    // stored anything.
    EXPECT_EQ(database->materials().count(), 0);

    click("addMaterialButton");
    ASSERT_TRUE(drive([this] { return shown("addMaterialDialog") != nullptr; }));
    // The valid entry covers three details: spaces around the name are removed, the price keeps
    // its fraction, and the untouched quantity field gives its starting value of 10.
    type("materialNameField", "  Grammar  ");
    type("materialPriceField", "37.5");
    click("saveMaterialButton");
    ASSERT_TRUE(drive([this] { return cards().size() == 1; }));
    const Material saved = database->materials().select().first();
    EXPECT_EQ(saved.name, "Grammar");
    EXPECT_EQ(saved.price, 37.5);
    EXPECT_EQ(saved.quantityInStock, 10) << "the field starts at 10";
    EXPECT_EQ(saved.centerId, centre);
}

// Enter in a field of the dialog does what the save button does, as the program installs it: it
// pressed the cancel button, and what was typed was gone.
TEST_F(InventoryScreenFlow, EnterInAFieldOfTheNewMaterialSavesItAsTheSaveButtonWould)
{
    EnterPressesButtons::install();
    openInventory();
    click("addMaterialButton");
    ASSERT_TRUE(drive([this] { return shown("addMaterialDialog") != nullptr; }));
    type("materialNameField", "Grammar");
    type("materialPriceField", "abc");
    // Pressed with an invalid price, Enter must run the same checks as the save button. A dialog
    // that closes here has either cancelled or skipped them.
    QTest::keyClick(find<QLineEdit>("materialPriceField"), Qt::Key_Return);
    EXPECT_TRUE(shown("addMaterialDialog")) << "a refused entry stays open with its error";
    EXPECT_EQ(labelText("materialPriceError"), QStringLiteral("يرجى إدخال مبلغ صالح"));

    type("materialPriceField", "45");
    // Sent to another field than before, one that was not edited, so Enter has to work from
    // wherever the focus is.
    QTest::keyClick(find<QLineEdit>("materialQuantityField"), Qt::Key_Return);
    ASSERT_TRUE(drive([this] { return cards().size() == 1; }));
    EXPECT_EQ(shown("addMaterialDialog"), nullptr);
    const QList<Material> saved = database->materials().select();
    // Exactly one row: a single press of Enter must not save the material twice.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().name, "Grammar");
    EXPECT_EQ(saved.first().price, 45);
}

TEST_F(InventoryScreenFlow, TheDeleteQuestionNamesTheMaterialAndKeepsItsSales)
{
    addMaterial("m1", "Grammar", 9);
    addSale("ms1", "st1", 1, QDateTime(QDate(2026, 1, 14), QTime(11, 0)));
    openInventory();

    click(button(card("Grammar"), "deleteMaterialButton"));
    ASSERT_TRUE(drive([this] { return shown("deleteMaterialDialog") != nullptr; }));
    EXPECT_EQ(labelText("deleteQuestion"),
        QStringLiteral("هل أنت متأكد من حذف \"Grammar\"؟ لن يمكنك التراجع عن هذا الإجراء."));
    click("confirmDeleteButton");

    // Deleting the only material leads to the empty page, with the title for a stock that has no
    // materials rather than the one for a search without results.
    ASSERT_TRUE(drive([this] { return shown("stockEmpty") != nullptr; }));
    EXPECT_EQ(text(shown("stockEmpty"), "emptyTitle"), QStringLiteral("لا توجد ملازم مسجلة بعد"));
    // The sale stays in the table and in the tab's count, so past income does not disappear
    // together with the material.
    EXPECT_EQ(database->materialSales().count(), 1);
    EXPECT_EQ(find<QPushButton>("salesTab")->text(), QStringLiteral("سجل المبيعات (1)"));
}

TEST_F(InventoryScreenFlow, ARefusedSaleShowsTheErrorAndRetryReloads)
{
    addMaterial("m1", "Grammar", 3);
    openInventory();

    click(button(card("Grammar"), "sellButton"));
    ASSERT_TRUE(drive([this] { return shown("sellMaterialDialog") != nullptr; }));
    // The dialog accepts 3 because it was opened with a stock of 3. The row is then replaced with
    // a stock of 1 behind the screen's back, so the refusal has to come from the check made
    // against the table when the sale is processed.
    type("sellQuantityField", "3");
    // Another desk sold copies meanwhile.
    addMaterial("m1", "Grammar", 1);
    click("confirmSaleButton");

    ASSERT_TRUE(drive([this] { return shown("inventoryErrorText") != nullptr; }));
    EXPECT_EQ(labelText("inventoryErrorText"),
        QStringLiteral("حدث خطأ: Failed to process sale: Not enough quantity in stock"));
    // A refused sale must leave no payment behind, or money would be recorded for copies that were
    // not handed over.
    EXPECT_FALSE(recordedPayment());

    // The retry reads the table again, so the card shows the 1 copy that is really there and not
    // the 3 from the first load.
    click("retryButton");
    ASSERT_TRUE(drive([this] { return cards().size() == 1; }));
    EXPECT_EQ(text(cards().first(), "stockBadge"), QStringLiteral("منخفض (1)"));
}
