/*
 * Drives the payment form inside the router over the fake backend and checks what it shows, what
 * it sends and when it starts afresh. Choosing a student opens the invoice page over the form, so
 * the tests fill in the covered form through in(), typeInto() and the buttons' own click().
 * Closing that page resets the form, while a refused payment keeps it as it was. Payments accepted
 * by the fake procedure are read back from paymentCalls.
 */
#include "features/payments/presentation/record_payment_fixture.h"

#include <QGraphicsOpacityEffect>

#include "core/l10n/app_strings.h"
#include "features/payments/presentation/payment_item_kinds.h"

namespace {

// The texts of the item's type box in the order shown. findChild also finds hidden widgets, so
// this works before a student is chosen, while the items are not yet visible.
QStringList typeEntries(SmartPaymentItemCard *card)
{
    auto *choice = required(
        card->findChild<QComboBox *>(QStringLiteral("itemType")), QStringLiteral("the item's type"), card);
    QStringList entries;
    for (int i = 0; i < choice->count(); ++i)
        entries.append(choice->itemText(i));
    return entries;
}

} // namespace

// Billing decides three things at once: the title, the types an item can have and the type a new
// item starts with. "mixed" and "disabled" give the same form.
TEST_F(RecordPaymentTest, TheHeaderAndTheItemTypesFollowTheCentresBilling)
{
    const QStringList allSix { "📝 حصة", "📅 اشتراك شهري", "📄 ملزمات", "📖 كتب", "✍️ رسوم تسجيل",
        "💰 أخرى" };
    const struct
    {
        const char *billing;
        QString title;
        QStringList types;
        PaymentItemType newItem;
    } cases[] = {
        { "monthly", "📅 دفع الشهر", { "📅 اشتراك شهري" }, PaymentItemType::monthlySubscription },
        { "per_session", "💳 شراء حصص", { "📝 حصة" }, PaymentItemType::session },
        { "mixed", "💰 تسجيل دفعة", allSix, PaymentItemType::session },
        { "disabled", "💰 تسجيل دفعة", allSix, PaymentItemType::session },
    };
    signInToCentre(centre);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.billing);
        setBilling(QString::fromLatin1(c.billing));
        open(formPath);
        EXPECT_EQ(text("headerTitle"), c.title);
        // The items wait, hidden, until a student is chosen.
        find<QAbstractButton>("addItemButton")->click();
        // The form starts with one item, so one press makes two, and both the first and the added
        // one must have the billing's type.
        ASSERT_EQ(form()->items().size(), 2);
        for (const PaymentItem &item : form()->items())
            EXPECT_EQ(item.itemType, c.newItem);
        // card() skips only cards hidden themselves, not those inside a hidden section, so it
        // finds the first card here.
        EXPECT_EQ(typeEntries(card(0)), c.types);
        // The form is left between cases, so each billing is tried on a form opened after it was
        // set.
        router->go(QStringLiteral("/"));
        settle();
    }

    // The centre changes its billing while the form is open.
    setBilling("per_session");
    open(formPath);
    // The form is not opened again after this, so it has to take over the new title and types by
    // itself, in the card it already has.
    setBilling("monthly");
    EXPECT_EQ(text("headerTitle"), "📅 دفع الشهر");
    EXPECT_EQ(typeEntries(card(0)), QStringList { "📅 اشتراك شهري" });
}

TEST_F(RecordPaymentTest, AnInitialStudentOpensTheInvoicePageAndClosingItStartsAfresh)
{
    QList<RouteRequest> invoiceRequests;
    // A plain label takes the place of the invoice page and each request for it is kept, so the
    // path parameter and the extra data can be checked.
    router->setScreen("/students/smart-invoice/:studentId", [&](const RouteRequest &request) {
        invoiceRequests.append(request);
        auto *page = new QLabel("invoice");
        page->setObjectName("invoiceStandIn");
        return page;
    });
    signInToCentre(centre);
    setBilling("mixed");
    router->go(QStringLiteral("/payments"));
    settle();
    // As the attendance screen's blocked-student dialog sends it.
    Async::start(router->push(formPath, QVariant::fromValue(student("s7", "منى علي"))));
    drive([this] { return onInvoicePage(); });
    ASSERT_EQ(invoiceRequests.size(), 1);
    EXPECT_EQ(invoiceRequests.first().pathParameter("studentId"), "s7");
    EXPECT_EQ(invoiceRequests.first().extraText("studentName"), "منى علي");
    ASSERT_TRUE(form()->selectedStudent());
    EXPECT_EQ(form()->selectedStudent()->name, "منى علي");

    // Work done on the form under the page is dropped when the page closes.
    in<QAbstractButton>(form(), "addItemButton")->click();
    // An amount, a note and a payment method are all changed from their starting values, so the
    // checks after closing show that each one was reset.
    typeInto(in<QLineEdit>(card(0), "itemAmount"), "80");
    typeText(in<QPlainTextEdit>(form(), "generalNotes"), "ملاحظة");
    in<QComboBox>(form(), "paymentMethod")->setCurrentIndex(2);
    closeInvoicePage();

    EXPECT_FALSE(form()->selectedStudent());
    EXPECT_EQ(text("studentName"), "اختر الطالب");
    EXPECT_FALSE(find(QStringLiteral("itemsSection"))->isVisible());
    // Starting afresh does not mean an empty list: one item with amount 0 remains.
    ASSERT_EQ(form()->items().size(), 1);
    EXPECT_EQ(form()->items().first().amount, 0);
    EXPECT_EQ(find<QComboBox>("paymentMethod")->currentText(), "نقدي");
    EXPECT_EQ(find<QPlainTextEdit>("generalNotes")->toPlainText(), "");
    EXPECT_EQ(text("totalAmount"), "0.00 ج.م");

    // Both the student and an amount are missing now, and the warning shows that the student is
    // asked for first.
    click(QStringLiteral("payNowButton"));
    EXPECT_EQ(snackBarText(), "الرجاء اختيار الطالب");
    EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
    EXPECT_TRUE(paymentCalls.isEmpty());
}

TEST_F(RecordPaymentTest, RecordsTheItemsTotalOnThisMonthsInvoice)
{
    addStudent("s1", "Ali Hassan");
    openForm();
    pickStudent("Ali Hassan");
    RecordPaymentScreen *payment = form();
    auto *add = in<QAbstractButton>(payment, "addItemButton");
    add->click();
    add->click();
    // The item the form starts with and the two added. The third is left blank and counts as 0, so
    // the total is 100 + 50.5 = 150.50.
    ASSERT_EQ(cards().size(), 3);
    typeInto(in<QLineEdit>(card(0), "itemAmount"), "100");
    typeInto(in<QLineEdit>(card(1), "itemAmount"), "50.5");
    EXPECT_EQ(in<QLabel>(payment, "totalAmount")->text(), "150.50 ج.م");
    in<QComboBox>(payment, "paymentMethod")->setCurrentIndex(1);
    typeText(in<QPlainTextEdit>(payment, "generalNotes"), "دفعة يناير");

    in<QAbstractButton>(payment, "payNowButton")->click();
    // Back on the form once the invoice shown after the payment has closed and the form was reset.
    drive([this] {
        // formIfOpen gives nullptr while another page is on top, so the wait ends only when the
        // payment has been sent, the form is back and its student has been dropped.
        RecordPaymentScreen *shownForm = formIfOpen();
        return !paymentCalls.isEmpty() && shownForm && !shownForm->selectedStudent();
    });

    // Three items make one payment of their total, not one payment each.
    ASSERT_EQ(paymentCalls.size(), 1);
    // The fixture builds invoice ids from student, year and month, so this id means the invoice of
    // s1 for January 2026.
    EXPECT_EQ(paymentCalls.first().value("p_invoice_id").toString(), "inv-s1-2026-1");
    EXPECT_EQ(paymentCalls.first().value("p_amount").toDouble(), 150.5);
    EXPECT_EQ(paymentCalls.first().value("p_method").toString(), "vodafoneCash");
    EXPECT_EQ(paymentCalls.first().value("p_notes").toString(), "دفعة يناير");
    EXPECT_TRUE(snackBarsShown().contains("تم تسجيل الدفعة بنجاح (150.50 ج)"));
    // The page on top (the invoice) closed with the answer, and the form started afresh.
    EXPECT_FALSE(form()->selectedStudent());
    EXPECT_EQ(text("totalAmount"), "0.00 ج.م");
}

// A single negative item is enough to refuse the payment, even when the total is positive: 30 and
// -10 would still leave 20.
TEST_F(RecordPaymentTest, RefusesAmountsThatPayNothingAndSendsNothing)
{
    const struct
    {
        const char *name;
        QStringList amounts;
    } cases[] = {
        { "nothing typed", { "" } },
        { "text that is no number reads as 0", { "abc" } },
        { "a total of zero", { "40", "-40" } },
        { "one item takes money off", { "30", "-10" } },
    };
    addStudent("s1", "Ali Hassan");
    openForm();
    pickStudent("Ali Hassan");
    // The invoice page open over the form reads its own invoice first; the form must add nothing.
    drive(
        [this] { return !fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").isEmpty(); });
    // Lets the invoice page finish its own reading before the count is taken.
    settle();
    const qsizetype invoiceReads
        = fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").size();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The form stays open through all the cases and only missing cards are added. The cases
        // never need fewer cards than the one before, so no amount of an earlier case is left
        // over.
        while (cards().size() < c.amounts.size())
            in<QAbstractButton>(form(), "addItemButton")->click();
        for (int i = 0; i < c.amounts.size(); ++i)
            typeInto(in<QLineEdit>(card(i), "itemAmount"), c.amounts[i]);
        in<QAbstractButton>(form(), "payNowButton")->click();
        settle();
        EXPECT_TRUE(snackBarsShown().contains(AppStrings::of().enterValidAmount()));
        EXPECT_TRUE(paymentCalls.isEmpty());
        // An unchanged count means the amounts were refused before the form asked for an invoice.
        EXPECT_EQ(fake.requestsTo("POST", "/rest/v1/rpc/get_or_create_student_invoice").size(), invoiceReads);
        EXPECT_TRUE(onInvoicePage());
    }
}

TEST_F(RecordPaymentTest, TheOnlyItemStaysAndARefusedRecordingKeepsTheForm)
{
    addStudent("s1", "Ali Hassan");
    openForm();
    pickStudent("Ali Hassan");
    // Removing the only item does nothing: the form keeps at least one.
    in<QAbstractButton>(card(0), "removeItemButton")->click();
    settle();
    EXPECT_EQ(cards().size(), 1);
    EXPECT_EQ(form()->items().size(), 1);

    // With two items, the one removed is the one whose button was pressed.
    in<QAbstractButton>(form(), "addItemButton")->click();
    typeInto(in<QLineEdit>(card(0), "itemAmount"), "70");
    typeInto(in<QLineEdit>(card(1), "itemAmount"), "5");
    in<QAbstractButton>(card(1), "removeItemButton")->click();
    settle();
    ASSERT_EQ(form()->items().size(), 1);
    // Both the item and the field on its card must be the remaining ones, so a card that kept the
    // removed item's text would be noticed.
    EXPECT_EQ(form()->items().first().amount, 70);
    EXPECT_EQ(in<QLineEdit>(card(0), "itemAmount")->text(), "70");

    in<QComboBox>(form(), "paymentMethod")->setCurrentIndex(3);
    typeText(in<QPlainTextEdit>(form(), "generalNotes"), "نقدًا");
    // The fixture's procedure answers the next payment with an error, once, and then clears the
    // flag itself.
    refuseNextPayment = true;
    in<QAbstractButton>(form(), "payNowButton")->click();
    drive([this] { return snackBarKind() == SnackBarKind::failure; });
    EXPECT_TRUE(snackBarText().startsWith("خطأ: ")) << qPrintable(snackBarText());
    // The snack bar ends with a general sentence that points to the log, not with the text the
    // backend sent.
    EXPECT_TRUE(snackBarText().endsWith("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام."))
        << qPrintable(snackBarText());
    EXPECT_TRUE(onInvoicePage());
    ASSERT_TRUE(form()->selectedStudent());
    EXPECT_EQ(form()->items().first().amount, 70);
    EXPECT_EQ(in<QComboBox>(form(), "paymentMethod")->currentText(), "إنستا باي");
    EXPECT_EQ(in<QPlainTextEdit>(form(), "generalNotes")->toPlainText(), "نقدًا");
    // The button has to be usable again after a refusal, so the kept entries can be sent once
    // more.
    EXPECT_TRUE(in<QAbstractButton>(form(), "payNowButton")->isEnabled());
}

// The form was opened by its own path and no student was chosen, and the arrow still leads to the
// payments page.
TEST_F(RecordPaymentTest, TheBackArrowLeavesWithoutAnAnswer)
{
    openForm();
    click(QStringLiteral("backButton"));
    drive([this] { return router->location() == QStringLiteral("/payments"); });
    EXPECT_TRUE(paymentCalls.isEmpty());
}

TEST_F(RecordPaymentTest, TheFormFadesInOnTheClock)
{
    signInToCentre(centre);
    // openForm() is not used because it waits past the end of the fade, whose beginning is looked
    // at here.
    router->go(formPath);
    drive([this] { return router->location() == formPath && shown("recordPaymentBody"); });
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(find("recordPaymentBody")->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_LT(fade->opacity(), 1.0);
    settle(RecordPaymentScreen::fadeMs);
    // The effect is taken off when the fade ends, not left at full opacity. Qt deletes an effect
    // that is removed, so fade must not be used from here on.
    EXPECT_EQ(find("recordPaymentBody")->graphicsEffect(), nullptr);
}
