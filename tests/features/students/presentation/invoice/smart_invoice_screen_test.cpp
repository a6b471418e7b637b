/*
 * Drives the student invoice screen through the router against a fake backend and checks what its
 * labels, tones and error views show. A test sets the data the fake answers with, such as answers,
 * totals, balance or a student discount, then loads the screen and waits for it before looking.
 * Answers are keyed by month and year through keyOf(), so one month can differ while the others
 * keep their defaults. The fake also keeps the calls it got, so several tests count the reads and
 * writes a step caused or compare their order.
 */
#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/theme/tone_colors.h"

#include "features/students/data/removed_invoice_discounts.h"
#include "invoice_screen_fixture.h"

namespace {

using SmartInvoiceScreenTest = InvoiceScreenTest;

} // namespace

TEST_F(SmartInvoiceScreenTest, OpensPushedWithTheStudentsNameAndGoesBack)
{
    openInvoice();
    EXPECT_EQ(router->location(), QStringLiteral("/students/smart-invoice/s1"));
    EXPECT_EQ(text("invoiceTitle"), QStringLiteral("فاتورة منى"));
    EXPECT_EQ(text("monthLabel"), QStringLiteral("يناير 2026"));
    EXPECT_EQ(text("invoiceTotal"), QStringLiteral("500 ج"));
    EXPECT_EQ(text("balancePill"), QStringLiteral("عليه مديونية"));
    // The tone is read from a widget property, so this check holds whatever colours the theme
    // gives to orange.
    EXPECT_EQ(find<QWidget>("balanceSummary")->property("tone").toString(), QStringLiteral("orange"));

    click("backButton");
    drive([this] { return router->location() == QStringLiteral("/students"); });
}

TEST_F(SmartInvoiceScreenTest, WithoutANameTheTitleNamesTheStudent)
{
    // 500 due and 500 paid leave 0, the settled case. It is set before the screen opens because
    // the balance is asked for during the load.
    balance = QJsonObject { { "total_due", 500 }, { "total_paid", 500 }, { "balance", 0 } };
    signInToCentre(QString::fromLatin1(centerId));
    // The route is opened directly, without a name and without a page beneath it, so the title
    // falls back to a general one and the back button stays hidden.
    open(QStringLiteral("/students/smart-invoice/s1"));
    waitUntilLoaded();
    EXPECT_EQ(text("invoiceTitle"), QStringLiteral("فاتورة الطالب"));
    EXPECT_FALSE(find<QWidget>("backButton")->isVisible()) << "nothing to go back to";
    EXPECT_EQ(text("balancePill"), QStringLiteral("خالص"));
    EXPECT_EQ(find<QWidget>("balanceSummary")->property("tone").toString(), QStringLiteral("green"));
}

TEST_F(SmartInvoiceScreenTest, ABalanceTheBackendDidNotGiveIsNotShownAsSettled)
{
    // Both failures must end in the same unknown state: PGRST202 is PostgREST's code for a
    // function it can't find, and the 500 is a plain server failure.
    const struct
    {
        const char *why;
        FakeReply reply;
    } cases[] = {
        { "a backend without the procedure",
            FakeReply::error(404, "PGRST202", "Could not find the function get_student_balance_summary") },
        { "a server error", FakeReply::error(500, "XX000", "boom") },
    };
    // A good balance is loaded first, so the cases also show that the old debt pill gives way when
    // a later read fails.
    openInvoice();
    EXPECT_EQ(text("balancePill"), QStringLiteral("عليه مديونية"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Registering the name again puts the failing answer in place of the good one. The handler
        // refers to the case itself, which works because cases lives until the test body ends.
        fake.registerProcedure(
            "get_student_balance_summary", [&c](const FakeCall &) -> FakeReply { return c.reply; });
        // Right after the click the screen may still look loaded. Waiting for one more balance
        // call than before keeps the checks from passing on the state left by the previous load.
        const qsizetype asked = calls("get_student_balance_summary").size();
        click("refreshInvoiceButton");
        drive([&] { return calls("get_student_balance_summary").size() > asked; });
        waitUntilLoaded();
        EXPECT_EQ(text("invoiceTotal"), QStringLiteral("500 ج")) << "the month's invoice still shows";
        EXPECT_EQ(text("balancePill"), QStringLiteral("غير متاح الآن"));
        EXPECT_EQ(find<QWidget>("balanceSummary")->property("tone").toString(), QStringLiteral("grey"));
        EXPECT_TRUE(shown("balanceUnknownNote"));
        EXPECT_FALSE(shown("balanceRemaining")) << "no zeros that read as nothing owed";
    }
}

TEST_F(SmartInvoiceScreenTest, MonthsWrapAroundTheYear)
{
    openInvoice();
    // One step back from month 1 of 2026 has to give month 12 of 2025, so the year changes
    // together with the month, and the step forward has to undo both.
    click("previousMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(text("monthLabel"), QStringLiteral("ديسمبر 2025"));
    click("nextMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(text("monthLabel"), QStringLiteral("يناير 2026"));

    // A newly pushed screen takes its first month from the clock. Starting from January 2025 shows
    // that the step into the year before is worked out from the month shown and isn't tied to
    // 2026.
    clock->setNow(QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
    Async::start(router->pushNamed("smartInvoice", { { "studentId", "s1" } }));
    waitUntilLoaded();
    EXPECT_EQ(text("monthLabel"), QStringLiteral("يناير 2025"));
    click("previousMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(text("monthLabel"), QStringLiteral("ديسمبر 2024"));
    // The label alone could be right while the wrong month is asked for, so the parameters of the
    // last read are checked as well: 12 and 2024.
    const QJsonObject asked = calls("get_or_create_student_invoice").last().json().toObject();
    EXPECT_EQ(asked.value("p_month").toInt(), 12);
    EXPECT_EQ(asked.value("p_year").toInt(), 2024);
}

TEST_F(SmartInvoiceScreenTest, AnAnswerOvertakenByALaterLoadIsDropped)
{
    // December gets a total of its own, so its answer would be recognisable under January as 300
    // in place of 500.
    totals.insert(keyOf(12, 2025), 300);
    openInvoice();
    // Only the December read is held back. January's read doesn't match the condition and can be
    // answered while December is still waiting.
    const std::shared_ptr<FakeGate> december = fake.holdWhere(
        [](const FakeRequest &request) {
            return request.path.endsWith("get_or_create_student_invoice")
                && request.json()["p_month"].toInt() == 12;
        },
        1);
    click("previousMonthButton");
    // The December read has to be waiting at the gate before the month changes again. Otherwise no
    // answer would be overtaken and the rest would prove nothing.
    ASSERT_TRUE(drive([&] { return december->waiting() == 1; }));
    click("nextMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(text("invoiceTotal"), QStringLiteral("500 ج"));

    // December is let go only after January is shown. Waiting for the answers and settling gives
    // the late one time to reach the screen, since a check made too early would pass without
    // testing anything.
    december->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle();
    EXPECT_EQ(text("monthLabel"), QStringLiteral("يناير 2026"));
    EXPECT_EQ(text("invoiceTotal"), QStringLiteral("500 ج"))
        << "December's late answer is not shown under January";
    EXPECT_EQ(screen()->state().month, 1);
}

TEST_F(SmartInvoiceScreenTest, ShowsAmountsAsTheirWholePartsAndStatusesByName)
{
    // The fraction is cut, not rounded: 350.75 shows as 350. What remains is red above zero and
    // green at zero or below, as with -20. A paid amount carries a minus sign, so 520 shows as
    // -520, while 0 stays plain. A null status reads the same as "pending".
    const struct
    {
        const char *name;
        QJsonObject answer;
        QString remaining;
        Tone remainingTone;
        QString paid;
        QString status;
    } cases[] = {
        { "owing a fraction", { { "remaining", 350.75 }, { "paid_amount", 0 }, { "status", "pending" } },
            "350 ج", Tone::red, "0 ج", "غير مسدد" },
        { "paid over", { { "remaining", -20 }, { "paid_amount", 520 }, { "status", "paid" } }, "-20 ج",
            Tone::green, "-520 ج", "مدفوع" },
        { "partly paid", { { "remaining", 100 }, { "paid_amount", 400 }, { "status", "partial" } }, "100 ج",
            Tone::red, "-400 ج", "جزئي" },
        { "overdue", { { "remaining", 500 }, { "status", "overdue" } }, "500 ج", Tone::red, "0 ج", "متأخر" },
        { "no status", { { "remaining", 0 }, { "status", QJsonValue::Null } }, "0 ج", Tone::green, "0 ج",
            "غير مسدد" },
    };
    openInvoice();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The entry for January is replaced and read again on the same open screen, so each case
        // also checks that the labels of the case before it are updated.
        answers.insert(keyOf(1, 2026), c.answer);
        clickAndWait("refreshInvoiceButton");
        EXPECT_EQ(text("invoiceRemaining"), c.remaining);
        // The expected colour comes from the theme's own tone table, so the test follows a change
        // of palette.
        EXPECT_EQ(colorOf("invoiceRemaining"), ToneColors::of(c.remainingTone).strong.name());
        EXPECT_EQ(text("invoicePaid"), c.paid);
        EXPECT_EQ(text("invoiceStatusText"), c.status);
    }
}

TEST_F(SmartInvoiceScreenTest, ShowsEachLineWithItsLateEnrolmentTag)
{
    // The three lines cover a reduced price (0.333 shows as 33%), a whole price with factor 1, and
    // a reduced line that has no course name.
    answers.insert(keyOf(1, 2026),
        { { "items",
            QJsonArray { QJsonObject { { "course_name", "فيزياء" }, { "amount", 199.9 },
                             { "proration_factor", 0.333 } },
                QJsonObject { { "course_name", "كيمياء" }, { "amount", 300 }, { "proration_factor", 1 } },
                QJsonObject { { "amount", 50 }, { "proration_factor", 0.5 } } } } });
    openInvoice();
    // The tag has the same object name in each line, so it is searched for inside its own item. A
    // missing tag gives an empty string, which lets the whole-price line be compared like the
    // others.
    const auto tagOf = [this](int index) {
        auto *tag
            = find<QWidget>(QStringLiteral("invoiceItem_%1").arg(index))->findChild<QLabel *>("prorationTag");
        return tag ? tag->text() : QString();
    };
    EXPECT_EQ(tagOf(0), QStringLiteral("سعر مخفض لتأخر التسجيل (33%)"));
    EXPECT_EQ(tagOf(1), QString()) << "a whole price has no tag";
    EXPECT_EQ(tagOf(2), QStringLiteral("سعر مخفض لتأخر التسجيل (50%)"));
    // 199.9 shows as 199, cut to its whole part like the invoice's other amounts.
    EXPECT_EQ(required(find<QWidget>("invoiceItem_0")->findChild<QLabel *>("invoiceItemAmount"),
                  QStringLiteral("the item's amount"))
                  ->text(),
        QStringLiteral("199 ج"));
    // The course name is looked for among all the labels of the line, so the check doesn't depend
    // on that label's object name.
    QStringList third;
    for (const QLabel *label : find<QWidget>("invoiceItem_2")->findChildren<QLabel *>())
        third.append(label->text());
    EXPECT_TRUE(third.contains(QStringLiteral("مادة"))) << "a line without a course name";

    // An invoice without lines can still have an amount due. With 200 the text explains it as a
    // carried balance or other fees, and with 0 it only says that no subjects are registered.
    answers.insert(keyOf(1, 2026), { { "items", QJsonArray {} }, { "total_amount", 200 } });
    clickAndWait("refreshInvoiceButton");
    EXPECT_EQ(
        text("invoiceNoItemsText"), QStringLiteral("لا توجد مواد (المبلغ المستحق رصيد مرحل أو رسوم أخرى)"));
    answers.insert(keyOf(1, 2026), { { "items", QJsonArray {} }, { "total_amount", 0 } });
    clickAndWait("refreshInvoiceButton");
    EXPECT_EQ(text("invoiceNoItemsText"), QStringLiteral("لا توجد مواد مسجلة"));
}

TEST_F(SmartInvoiceScreenTest, PutsTheStandingDiscountOnAnInvoiceWithoutOne)
{
    // 10 percent of the default total of 500 is 50, the amount expected both in the write and in
    // the strip.
    setStudentDiscount("percentage", 10);
    ConsoleCapture console;
    openInvoice();

    // Keeps just the invoice reads and the discount writes, in the order the fake got them. The
    // first read shows that the invoice has no discount yet, the write adds it, and the second
    // read fetches the invoice as it now stands.
    QStringList order;
    for (const FakeRequest &request : fake.requests()) {
        if (request.path.endsWith("get_or_create_student_invoice"))
            order.append("read");
        else if (request.method == "PATCH" && request.path == "/rest/v1/student_invoices")
            order.append("discount");
    }
    EXPECT_EQ(order, (QStringList { "read", "discount", "read" }));
    const QJsonObject written = invoiceWrites().first().json().toObject();
    // This student's discount was set without a reason, so the screen's own standard reason goes
    // into the notes.
    EXPECT_EQ(written.value("notes").toString(), SmartInvoiceScreen::standingDiscountReason);
    EXPECT_EQ(written.value("discount_amount").toDouble(), 50);
    EXPECT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 50 جنيه"));

    // The reload finds the discount already on the invoice. A second write here would mean that it
    // is applied again at each load.
    clickAndWait("refreshInvoiceButton");
    EXPECT_EQ(invoiceWrites().size(), 1) << "an invoice with a discount keeps it";
}

TEST_F(SmartInvoiceScreenTest, StandingDiscountCarriesTheStudentsReasonAndSkipsStudentsWithout)
{
    openInvoice();
    EXPECT_EQ(calls("get_or_create_student_invoice").size(), 1) << "a student without a discount: one read";
    EXPECT_TRUE(invoiceWrites().isEmpty());

    // The discount is set while the screen is already open, so the next month shows that a later
    // load picks it up. A fixed 75 is used as it is, without regard to the total.
    setStudentDiscount("fixed", 75, "ابن معلم");
    click("nextMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(invoiceWrites().last().json()["notes"].toString(), QStringLiteral("ابن معلم"));
    EXPECT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 75 جنيه"));
}

TEST_F(SmartInvoiceScreenTest, StandingDiscountFindsAnInvoiceNamedOnlyByItsId)
{
    setStudentDiscount("percentage", 10);
    // With invoice_id null, the filter of the write shows whether the screen still finds January's
    // invoice. The two reads are the first load and the one after the write.
    answers.insert(keyOf(1, 2026), { { "invoice_id", QJsonValue::Null } });
    openInvoice();
    ASSERT_FALSE(invoiceWrites().isEmpty());
    EXPECT_EQ(invoiceWrites().first().param("id"), QStringLiteral("eq.") + invoiceIdOf(1, 2026));
    EXPECT_EQ(calls("get_or_create_student_invoice").size(), 2);
}

TEST_F(SmartInvoiceScreenTest, AFailedStandingDiscountOnlyWritesItsLine)
{
    setStudentDiscount("percentage", 10);
    // The route has to fail before the screen opens, because the discount is written during the
    // opening load. The console capture starts before it for the same reason.
    fake.failRoute("PATCH", "/rest/v1/student_invoices", 500);
    ConsoleCapture console;
    openInvoice();
    EXPECT_TRUE(find<QWidget>("invoiceCard")->isVisible());
    EXPECT_TRUE(
        console.lines().filter("⚠️ [SmartInvoice] Auto-apply default discount skipped: ").size() == 1);
    // The second read follows only a write that succeeded, so a failed one leaves a single read
    // and the invoice as first loaded.
    EXPECT_EQ(calls("get_or_create_student_invoice").size(), 1);
}

TEST_F(SmartInvoiceScreenTest, ARemovedDiscountStaysRemovedOnThatInvoiceOnly)
{
    setStudentDiscount("percentage", 10);
    openInvoice();
    // The removal below needs a discount that is really in place, so the test stops here if there
    // is none.
    ASSERT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 50 جنيه"));

    click("removeDiscountButton");
    drive([this] { return shown("removeDiscountDialog"); });
    clickAndWait("removeDiscountConfirmButton");
    EXPECT_EQ(snackBarText(), QStringLiteral("تم إزالة الخصم"));
    EXPECT_FALSE(shown("appliedDiscountStrip")) << "the reload does not put it back";
    // The two writes are the automatic discount and its removal. A third would mean that the
    // reload had put the discount back.
    EXPECT_EQ(invoiceWrites().size(), 2);
    // The removal is remembered by invoice id. That is why opening the same month again leaves it
    // off, while February, which has another id, still gets its 10 percent of 500.
    EXPECT_TRUE(RemovedInvoiceDiscounts::contains(invoiceIdOf(1, 2026)));

    // Opened again later on this machine: still removed.
    Async::start(router->pushNamed("smartInvoice", { { "studentId", "s1" } }));
    waitUntilLoaded();
    EXPECT_FALSE(shown("appliedDiscountStrip"));
    EXPECT_EQ(invoiceWrites().size(), 2);

    click("nextMonthButton");
    waitUntilLoaded();
    EXPECT_EQ(text("appliedDiscountText"), QStringLiteral("خصم مطبَّق: 50 جنيه")) << "another month gets it";
}

TEST_F(SmartInvoiceScreenTest, AnInvoiceOpenedOfflineIsNotShownAsPaidUp)
{
    signInToCentre(QString::fromLatin1(centerId));
    // The reads that the sign-in started answer first: a late answer would put the program back online.
    settle(1000);
    setOnline(false);
    // If the program still counted as online, the invoice would load normally and the checks below
    // would fail for the wrong reason.
    ASSERT_FALSE(NetworkMonitor::instance().isOnline());
    open(QStringLiteral("/students/smart-invoice/s1"));
    waitUntilLoaded();
    // The message takes the place of the invoice, the balance and the payment actions, since
    // amounts left at zero would read as nothing owed.
    EXPECT_EQ(text("invoiceErrorText"), SmartInvoiceScreen::offlineMessage);
    EXPECT_FALSE(shown("invoiceCard"));
    EXPECT_FALSE(shown("balancePill"));
    EXPECT_FALSE(shown("paymentActions"));

    setOnline(true);
    clickAndWait("retryButton");
    EXPECT_FALSE(shown("invoiceErrorView"));
    EXPECT_EQ(text("invoiceTotal"), QStringLiteral("500 ج"));
}

TEST_F(SmartInvoiceScreenTest, AFailedReadShowsItsErrorAndF5LoadsAgain)
{
    signInToCentre(QString::fromLatin1(centerId));
    // The failure is used up by the first read, so the one started by F5 further down reaches the
    // working procedure.
    fake.failRoute(
        "POST", "/rest/v1/rpc/get_or_create_student_invoice", 500, QJsonObject { { "message", "boom" } }, 1);
    open(QStringLiteral("/students/smart-invoice/s1"));
    waitUntilLoaded();
    EXPECT_TRUE(shown("invoiceErrorView"));
    EXPECT_TRUE(text("invoiceErrorText").contains(AppStrings::of().serverError()))
        << qPrintable(text("invoiceErrorText"));

    // The key goes straight to the screen widget, so the reload is tested without the retry
    // button.
    QTest::keyClick(screen(), Qt::Key_F5);
    waitUntilLoaded();
    EXPECT_TRUE(shown("invoiceCard"));
}

TEST_F(SmartInvoiceScreenTest, RecalculatesThenLoadsAgain)
{
    openInvoice();
    // Counting the reads first lets the check below ask for exactly one more, whatever the opening
    // load needed.
    const int reads = int(calls("get_or_create_student_invoice").size());
    clickAndWait("recalculateInvoiceButton");
    ASSERT_EQ(calls("recalculate_invoice_total").size(), 1);
    EXPECT_EQ(
        calls("recalculate_invoice_total").first().json()["p_invoice_id"].toString(), invoiceIdOf(1, 2026));
    EXPECT_EQ(calls("get_or_create_student_invoice").size(), reads + 1);
    EXPECT_EQ(snackBarText(), QStringLiteral("تم إعادة حساب الفاتورة بنجاح وتحديث الأسعار"));

    // From here the same button meets a failing backend. The message is checked by its beginning
    // only, because the error's own text follows it.
    fake.failRoute(
        "POST", "/rest/v1/rpc/recalculate_invoice_total", 500, QJsonObject { { "message", "locked" } });
    clickAndWait("recalculateInvoiceButton");
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("فشل تحديث الفاتورة: ")))
        << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    EXPECT_TRUE(shown("invoiceCard")) << "the invoice stays shown";
}
