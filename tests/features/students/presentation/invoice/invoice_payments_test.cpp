/*
 * Takes payments and voids them through the invoice page, then checks the messages, the requests
 * sent and the rows the fake backend keeps. The fixture computes each answer from those rows, so a
 * booked or undone payment shows in the history only after the page has loaded again. The later
 * tests break the connection at different moments: before the request, while the monitor still
 * says online, after the work is done, and on a repeated send. They check that money taken is
 * booked at most once and that a failure is never told as a success.
 */
#include "invoice_screen_fixture.h"

namespace {

class InvoicePaymentsTest : public InvoiceScreenTest
{
protected:
    // Serves both the full and the partial payment button, as they open the same dialog. The wait
    // lets the next step find the amount field.
    void openDialog(const QString &button)
    {
        click(button);
        drive([this] { return shown("invoicePaymentDialog"); });
    }

    QLineEdit *amountField() const { return find<QLineEdit>("paymentAmountField"); }

    // Reads one label from every history row, top to bottom. Rows are numbered from 0 and the loop
    // ends at the first number not shown, so an empty history gives an empty list. Each row must
    // hold a label of the given name.
    QStringList historyColumn(const char *label) const
    {
        QStringList texts;
        for (int i = 0; QWidget *row = shown(QStringLiteral("paymentRow_%1").arg(i)); ++i)
            texts.append(row->findChild<QLabel *>(QString::fromLatin1(label))->text());
        return texts;
    }
};

} // namespace

TEST_F(InvoicePaymentsTest, PayingInFullRecordsTheWholePoundsDue)
{
    // The fraction is cut, not rounded: 350.75 due gives 350 in the field, in p_amount and in the
    // message, where rounding would give 351.
    answers.insert(keyOf(1, 2026), { { "remaining", 350.75 } });
    openInvoice();
    openDialog("payFullButton");
    EXPECT_EQ(amountField()->text(), QStringLiteral("350"));
    click("methodChip_visa");
    // Created just before the confirming click and kept in scope until its lines are read below.
    ConsoleCapture console;
    click("paymentConfirmButton");
    waitUntilLoaded();

    // An ASSERT, because first() on the next line needs at least one call.
    ASSERT_EQ(calls("add_payment_to_invoice").size(), 1);
    const QJsonObject sent = calls("add_payment_to_invoice").first().json().toObject();
    EXPECT_EQ(sent.value("p_amount").toDouble(), 350);
    EXPECT_EQ(sent.value("p_method").toString(), QStringLiteral("visa"));
    EXPECT_EQ(sent.value("p_invoice_id").toString(), invoiceIdOf(1, 2026));
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم تسجيل دفعة 350 ج بنجاح")));
    EXPECT_TRUE(console.lines().contains(QStringLiteral("   📄 Invoice ID: ") + invoiceIdOf(1, 2026)));
    // The override replaces only the remaining amount; the payments still come from the table, so
    // the one just booked appears.
    EXPECT_EQ(historyColumn("paymentAmount"), QStringList { QStringLiteral("350 ج") })
        << "the reload lists it";
    EXPECT_EQ(historyColumn("paymentMethod"), QStringList { QStringLiteral("فيزا") });
}

TEST_F(InvoicePaymentsTest, TheAmountFieldTakesDigitsOnlyAndRefusesNothing)
{
    openInvoice();
    openDialog("payPartialButton");
    EXPECT_EQ(amountField()->text(), QString()) << "a partial payment starts empty";
    // Letters and the point are dropped one by one, so 12a.5x becomes 125 and not 12.5.
    type("paymentAmountField", QStringLiteral("12a.5x"));
    EXPECT_EQ(amountField()->text(), QStringLiteral("125"));

    for (const char *refused : { "", "0" }) {
        SCOPED_TRACE(refused);
        type("paymentAmountField", QString::fromLatin1(refused));
        click("paymentConfirmButton");
        settle();
        EXPECT_EQ(snackBarText(), QStringLiteral("أدخل مبلغ صحيح"));
        EXPECT_TRUE(shown("invoicePaymentDialog")) << "the dialog stays open";
    }
    // Neither refused amount may have reached the backend; the same is checked again after the
    // cancel.
    EXPECT_TRUE(calls("add_payment_to_invoice").isEmpty());

    click("paymentCancelButton");
    settle();
    EXPECT_FALSE(shown("invoicePaymentDialog"));
    EXPECT_TRUE(calls("add_payment_to_invoice").isEmpty());
}

TEST_F(InvoicePaymentsTest, NoPaymentButtonsWhenNothingRemains)
{
    answers.insert(keyOf(1, 2026), { { "remaining", 0 } });
    openInvoice();
    EXPECT_FALSE(shown("paymentActions"));
    // Overrides are read at each call, so the refresh below picks this one up without opening the
    // page again. A negative rest, as after an overpayment, must hide the buttons just as zero
    // does.
    answers.insert(keyOf(1, 2026), { { "remaining", -20 } });
    clickAndWait("refreshInvoiceButton");
    EXPECT_FALSE(shown("paymentActions"));
}

TEST_F(InvoicePaymentsTest, HistoryNamesMethodsAndShowsLocalDates)
{
    addPayment(1, 2026, 100, "bank_transfer", "2025-03-05T23:30:00Z");
    // Covers three rules at once: a method the page does not know is shown as cash, 50.9 is cut to
    // 50, and a time without a zone keeps its day.
    addPayment(1, 2026, 50.9, "gift_card", "2025-03-05T10:00:00");
    // A date that cannot be parsed gives an empty text in its row, and the row itself stays.
    addPayment(1, 2026, 25, "vodafone_cash", "not a date");
    openInvoice();
    EXPECT_EQ(historyColumn("paymentMethod"),
        (QStringList {
            QStringLiteral("تحويل بنكي"), QStringLiteral("نقدي"), QStringLiteral("فودافون كاش") }));
    EXPECT_EQ(historyColumn("paymentAmount"),
        (QStringList { QStringLiteral("100 ج"), QStringLiteral("50 ج"), QStringLiteral("25 ج") }));
    // 23:30 UTC is already the next day in Cairo, where the money was taken.
    EXPECT_EQ(historyColumn("paymentDate"),
        (QStringList { QStringLiteral("2025/03/06"), QStringLiteral("2025/03/05"), QString() }));
}

TEST_F(InvoicePaymentsTest, AConfirmedVoidUndoesThenRecalculates)
{
    // The id is kept to check that the void names this very payment.
    const QString paymentId = addPayment(1, 2026, 200, "cash", "2026-01-10T09:00:00Z");
    openInvoice();
    // Looked up inside row 0, because the button's name carries no row number.
    click(find<QWidget>("paymentRow_0")->findChild<QAbstractButton *>("voidPaymentButton"));
    drive([this] { return shown("voidPaymentDialog"); });
    click("voidCancelButton");
    settle();
    EXPECT_TRUE(calls("undo_payment_from_invoice").isEmpty()) << "no means nothing happens";

    // Opened a second time, which also shows that a cancelled void can be started again.
    click(find<QWidget>("paymentRow_0")->findChild<QAbstractButton *>("voidPaymentButton"));
    drive([this] { return shown("voidPaymentDialog"); });
    clickAndWait("voidConfirmButton");
    // The message is waited for on its own: a page that is not loading does not prove that the
    // message has been shown.
    drive([this] { return !snackBarsShown().isEmpty(); });

    // Walks the requests as the fake lists them and keeps only these two procedures. Comparing the
    // whole list checks the order and also that each was sent exactly once.
    QStringList order;
    for (const FakeRequest &request : fake.requests()) {
        if (request.path.endsWith("undo_payment_from_invoice"))
            order.append("undo");
        else if (request.path.endsWith("recalculate_invoice_total"))
            order.append("recalculate");
    }
    EXPECT_EQ(order, (QStringList { "undo", "recalculate" }));
    EXPECT_EQ(calls("undo_payment_from_invoice").first().json()["p_payment_id"].toString(), paymentId);
    EXPECT_EQ(snackBarText(), QStringLiteral("تم التراجع عن الدفع بنجاح (Voided)"));
    // The fixture's undo procedure deletes the row, so the next answer has no payments and the
    // history disappears.
    EXPECT_FALSE(shown("paymentHistory")) << "the reload shows the invoice without it";
}

TEST_F(InvoicePaymentsTest, APaymentWithoutIdCannotBeVoided)
{
    // Replaces the whole payments list with one entry that has no "id", which addPayment() could
    // not be relied on to produce.
    answers.insert(keyOf(1, 2026),
        { { "payments", QJsonArray { QJsonObject { { "amount", 10 }, { "method", "cash" } } } } });
    openInvoice();
    click(find<QWidget>("paymentRow_0")->findChild<QAbstractButton *>("voidPaymentButton"));
    // Gives a dialog the time to appear before its absence is checked.
    settle();
    EXPECT_FALSE(shown("voidPaymentDialog"));
}

TEST_F(InvoicePaymentsTest, ARefusedPaymentShowsItsFailureAndNeverSuccess)
{
    openInvoice();
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 400,
        QJsonObject { { "message", "invoice is closed" } });
    openDialog("payFullButton");
    click("paymentConfirmButton");
    waitUntilLoaded();
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل تسجيل الدفعة: ")))
        << qPrintable(snackBarText());
    // The backend's own "invoice is closed" is not what the user reads; the message ends with the
    // program's general sentence for a refused request.
    EXPECT_TRUE(snackBarText().endsWith(QStringLiteral("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.")))
        << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("بنجاح")).isEmpty());
    EXPECT_TRUE(shown("invoiceCard")) << "the page comes back";
}

TEST_F(InvoicePaymentsTest, AConnectionLostAfterTheLoadRefusesEveryChange)
{
    addPayment(1, 2026, 200, "cash", "2026-01-10T09:00:00Z");
    openInvoice();
    // Both sides are cut: the monitor reports offline and the backend stops answering. The page
    // was loaded before, so its buttons are still there to press.
    setOnline(false);
    fake.goAway();
    // Taken after the load, so that any request sent by the three changes below would raise the
    // count.
    const int requests = int(fake.requests().size());
    const QString offline = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");

    openDialog("payFullButton");
    click("paymentConfirmButton");
    waitUntilLoaded();
    EXPECT_EQ(snackBarText(), QStringLiteral("فشل تسجيل الدفعة: ") + offline);

    click("openDiscountSheetButton");
    drive([this] { return shown("discountSheet"); });
    click("discountChip_fixed");
    type("discountValueField", "50");
    click("applyDiscountButton");
    waitUntilLoaded();
    EXPECT_EQ(snackBarText(), QStringLiteral("فشل تطبيق الخصم: ") + offline);

    click(find<QWidget>("paymentRow_0")->findChild<QAbstractButton *>("voidPaymentButton"));
    drive([this] { return shown("voidPaymentDialog"); });
    clickAndWait("voidConfirmButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("فشل التراجع عن الدفع: ") + offline);

    EXPECT_EQ(fake.requests().size(), requests) << "nothing was sent";
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("بنجاح")).isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty()) << "invoice changes are never queued";
    fake.comeBack();
}

TEST_F(InvoicePaymentsTest, ABackendGoneWhileTheMonitorStillSaysOnlineIsToldInTheProgramsOwnWords)
{
    addPayment(1, 2026, 200, "cash", "2026-01-10T09:00:00Z");
    openInvoice();
    // Unlike the test above, only the backend goes away. The page has no warning and must turn the
    // failed request itself into the same offline sentence.
    fake.goAway();
    const QString offline = QStringLiteral("يجب توفر اتصال بالإنترنت لتعديل البيانات");
    // Each case holds a name for the trace, the clicks that make the change and the start of its
    // failure message. The full text expected is that start followed by the shared offline
    // sentence.
    const struct
    {
        const char *name;
        std::function<void()> act;
        QString failure;
    } cases[] = {
        { "a payment",
            [this] {
                openDialog("payFullButton");
                click("paymentConfirmButton");
                waitUntilLoaded();
            },
            QStringLiteral("فشل تسجيل الدفعة: ") },
        { "a recalculation", [this] { clickAndWait("recalculateInvoiceButton"); },
            QStringLiteral("فشل تحديث الفاتورة: ") },
        { "a void",
            [this] {
                click(find<QWidget>("paymentRow_0")->findChild<QAbstractButton *>("voidPaymentButton"));
                drive([this] { return shown("voidPaymentDialog"); });
                clickAndWait("voidConfirmButton");
            },
            QStringLiteral("فشل التراجع عن الدفع: ") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The connectivity probe still finds the network: only the backend's own answer is missing.
        setOnline(true);
        c.act();
        EXPECT_EQ(snackBarText(), c.failure + offline);
    }
    // Opening the invoice then: the screen's own offline text, not the transport's words.
    setOnline(true);
    clickAndWait("refreshInvoiceButton");
    EXPECT_EQ(text("invoiceErrorText"), SmartInvoiceScreen::offlineMessage);
    // Checks every message of the whole test, so that no raw error text slips through between the
    // cases.
    for (const QString &shownText : snackBarsShown())
        EXPECT_FALSE(shownText.contains("Exception")) << shownText.toStdString();
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("بنجاح")).isEmpty());
    fake.comeBack();
}

TEST_F(InvoicePaymentsTest, APaymentWhoseReplyIsLostIsLookedUpAndShownAsBooked)
{
    openInvoice();
    // The procedure does its work and only the reply is lost, so the payment is already in the
    // table when the page sees a failure.
    fake.failAfterWork("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, 1);
    openDialog("payFullButton");
    click("paymentConfirmButton");
    waitUntilLoaded();

    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("فشل")).isEmpty())
        << qPrintable(snackBarsShown().join("\n"));
    // 500 is the fixture's default total with nothing paid yet, so it is also the amount the full
    // payment offers.
    EXPECT_EQ(snackBarText(), QStringLiteral("تم تسجيل دفعة 500 ج رغم انقطاع الرد"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_EQ(calls("add_payment_to_invoice").size(), 1) << "nothing was sent again";
    EXPECT_EQ(historyColumn("paymentAmount"), QStringList { QStringLiteral("500 ج") })
        << "the invoice was read again";
    EXPECT_FALSE(shown("payFullButton")) << "nothing is left to pay twice";
}

// The payment's send is lost before the backend did anything: the cash taken is not dropped. The
// invoice's rows show it was not booked, so it goes once more at once, and is booked once.
TEST_F(InvoicePaymentsTest, ALostPaymentThatNeverArrivedIsSentOnceMoreAndBookedOnce)
{
    openInvoice();
    // Here the rule answers in place of the procedure, so no row exists after the first send. That
    // is the difference from failAfterWork() in the test above.
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0, QJsonValue(), 1);
    openDialog("payFullButton");
    click("paymentConfirmButton");
    waitUntilLoaded();

    EXPECT_EQ(snackBarText(), QStringLiteral("تم تسجيل دفعة 500 ج رغم انقطاع الرد"));
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
    // One row although the payment went out twice.
    EXPECT_EQ(fake.table("invoice_payments").count(), 1);
    EXPECT_EQ(historyColumn("paymentAmount"), QStringList { QStringLiteral("500 ج") });
    EXPECT_FALSE(shown("payFullButton")) << "nothing is left to pay twice";
    EXPECT_FALSE(shown("pendingHere")) << "booked, nothing waits on this machine";
}

// The send is lost before the backend did anything, and the send again at once fails at the
// backend: the cash taken is neither dropped nor told as a failure to record; it is shown pending
// on the invoice, and the user is told not to pay it again.
TEST_F(InvoicePaymentsTest, APaymentWhoseSendAgainFailsStaysPendingOnTheInvoice)
{
    openInvoice();
    // Counts the sends of the payment, so that the first and the second can be made to fail in
    // different ways.
    int bookings = 0;
    // The rules below compare against this count, so it must already stand at 1 when the first
    // send is matched.
    const QMetaObject::Connection counting = QObject::connect(
        &fake, &FakeBackend::requestReceived, &fake, [&bookings](const FakeRequest &request) {
            if (request.path == QLatin1String("/rest/v1/rpc/add_payment_to_invoice"))
                ++bookings;
        });
    // Builds a rule that matches only the given send. The count is held by reference to follow its
    // current value; the number is copied, because the rule is used after this call has returned.
    const auto booking = [&bookings](int which) {
        return [&bookings, which](const FakeRequest &request) {
            return request.path == QLatin1String("/rest/v1/rpc/add_payment_to_invoice") && bookings == which;
        };
    };
    // The first send is lost and the second is answered with a 500, so neither reaches the
    // procedure.
    fake.failWhere(booking(1), 0, QJsonValue(), 1);
    fake.failWhere(booking(2), 500, QJsonValue(), 1);
    openDialog("payFullButton");
    click("paymentConfirmButton");
    waitUntilLoaded();

    EXPECT_EQ(snackBarText(),
        QStringLiteral(
            "تعذر التأكد من تسجيل الدفعة: حُفظت على هذا الجهاز وستُرسل مع المزامنة إن لم تكن قد سُجّلت، فلا تكررها"));
    EXPECT_TRUE(snackBarsShown().filter(QStringLiteral("فشل تسجيل الدفعة")).isEmpty());
    EXPECT_TRUE(shown("pendingHere")) << "the payment waits on this machine, shown on its invoice";
    EXPECT_EQ(fake.table("invoice_payments").count(), 0);
    // The payment is the one operation waiting in the queue, while the changes refused offline in
    // the earlier test left it empty.
    EXPECT_EQ(sync->queue().operations().size(), 1);
    // The counting lambda and both rules refer to a local variable. They are taken away here so
    // that no later request can touch it once the test body has ended.
    QObject::disconnect(counting);
    fake.clearRouteRules();
}
