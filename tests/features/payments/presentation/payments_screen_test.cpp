/*
 * Drives a payments screen through its widgets, over a fake backend, local caches and a settable
 * clock, and checks what it shows against what is stored. A test typically seeds payments and
 * expenses, opens the screen, acts through clicks, typing or keys, and then pumps the event loop
 * until a condition holds or things settle. Reads happen asynchronously, so a check placed before
 * that wait would see the earlier state. The cases go from a missing centre, listing, filtering
 * and the summary cards, through the record dialogs and their refusals, to offline writes and
 * their later replay. Expected texts are Arabic except where a test switches the language.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/offline/network_monitor.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/sync/sync_queue_runner.h"
#include "core/sync/sync_service.h"
#include "core/theme/theme_manager.h"
#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/presentation/expense_row.h"
#include "features/sync/data/synced_tables.h"
#include "payments_screen_fixture.h"
#include "shared/widgets/chart_canvas.h"
#include "shared/widgets/enter_presses_buttons.h"
#include "shared/widgets/monthly_revenue_chart.h"
#include "shared/widgets/stat_card.h"
#include "support/await.h"

namespace {

// Twelve payments of every status and three expenses.
QList<Payment> twelvePayments()
{
    using T = PaymentsScreenTest;
    // Each of these four has its own quirk for the row checks: a paid amount with a fraction, a
    // fully paid invoice, a payment with neither name nor date, and a one-letter name. Just two
    // are partial, which is what the status filter test relies on.
    QList<Payment> payments {
        T::payment("short", QStringLiteral("ليلى"), 1600, 1499.9, PaymentStatus::partial),
        T::payment("paid", QStringLiteral("أحمد محمد"), 400, 400, PaymentStatus::paid),
        T::payment("noname", QString(), 300, 0, PaymentStatus::pending, std::nullopt),
        T::payment("one", QStringLiteral("م"), 200, 50, PaymentStatus::partial),
    };
    // Plain paid rows p1 to p8 bring the total to 4 + 8 = 12 without adding to the partial ones.
    for (int i = 1; i <= 8; ++i)
        payments.append(T::payment(
            QStringLiteral("p%1").arg(i), QStringLiteral("طالب %1").arg(i), 250, 250, PaymentStatus::paid));
    return payments;
}

// The order is not by date, and the listing test expects the rows in this same order. The fraction
// in 3000.8 is there to show that the row drops it and prints 3000.
QList<Expense> threeExpenses()
{
    using T = PaymentsScreenTest;
    return { T::expense(
                 "e1", QStringLiteral("إيجار يناير"), 3000.8, ExpenseCategory::rent, T::at(2026, 1, 5)),
        T::expense("e2", QStringLiteral("كهرباء"), 450, ExpenseCategory::utilities, T::at(2026, 1, 12),
            PaymentMethod::vodafoneCash),
        T::expense("e3", QStringLiteral("أقلام"), 120, ExpenseCategory::supplies, T::at(2025, 12, 28)) };
}

} // namespace

// Builds the screen by hand instead of through the router, so it can exist while the account has
// no centre and then see one arrive.
TEST_F(PaymentsScreenTest, WithoutACentreOnlyTheNoticeShowsUntilACentreArrives)
{
    signInWithoutCentre();
    PaymentRepository payments(NetworkMonitor::instance());
    ExpensesRepository expenses(NetworkMonitor::instance());
    // Declared after both repositories, so it is destroyed before them.
    PaymentsScreen standalone(expenses, payments, studentsRepository(), centerProvider());
    standalone.resize(1200, 800);
    standalone.show();
    // The label is looked up on every turn because it may not exist yet when the screen is first
    // shown.
    ASSERT_TRUE(drive([&] {
        auto *shownNotice = standalone.findChild<QLabel *>("noCentreText");
        return shownNotice && shownNotice->isVisible();
    }));
    // Time for a read that should not happen.
    settle();
    auto *notice = standalone.findChild<QLabel *>("noCentreText");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "لم يتم العثور على بيانات الحساب");
    // The bloc exists only once a centre is known. Without it no payments or expenses request may
    // go out, which the two checks below confirm.
    EXPECT_EQ(standalone.bloc(), nullptr);
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/invoice_payments").isEmpty());
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/expenses").isEmpty());

    signInToCentre();
    // The bloc is null until the centre has arrived, so it is tested before its state is read.
    drive([&] {
        return standalone.bloc() && standalone.bloc()->state().status == PaymentsLoadingStatus::success;
    });
    // This is the pointer found earlier, so the screen has to hide the label and not delete it
    // when the content takes over.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_NE(standalone.findChild<QWidget *>("paymentsHeader"), nullptr);
}

// Checks the figures cell by cell for the four special payments, then the filter chips, then the
// expenses tab.
TEST_F(PaymentsScreenTest, ListsEveryPaymentWithItsFiguresAndFiltersByStatus)
{
    openPayments(twelvePayments(), threeExpenses());
    EXPECT_EQ(labelText("paymentsCountPill"), "12 دفعة | 3 مصروف");
    EXPECT_EQ(labelText("paymentsTabBadge"), "12");
    EXPECT_EQ(labelText("expensesTabBadge"), "3");
    EXPECT_EQ(shownPaymentIds().size(), 12);

    // Amounts are cut to whole units, not rounded. For "short", 1499.9 of 1600 shows as 1499/1600,
    // and the 100.1 left shows as 100, so the two shown figures add up to 1599. The avatar takes
    // the first two letters, one if the name has just one, and "?" without a name.
    const struct
    {
        const char *id;
        const char *avatar, *name, *amount, *remaining, *status;
        bool canRecord;
    } rows[] = {
        { "short", "لي", "ليلى", "1499/1600", "متبقي: 100", "جزئي", true },
        { "paid", "أح", "أحمد محمد", "400/400", "", "مدفوع", false },
        { "noname", "?", "Unknown", "0/300", "متبقي: 300", "معلق", true },
        { "one", "م", "م", "50/200", "متبقي: 150", "جزئي", true },
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.id);
        PaymentRow *shownRow = row(QString::fromLatin1(r.id));
        ASSERT_NE(shownRow, nullptr);
        EXPECT_EQ(cellText(shownRow, "paymentAvatar"), QString::fromUtf8(r.avatar));
        EXPECT_EQ(cellText(shownRow, "paymentStudent"), QString::fromUtf8(r.name));
        EXPECT_EQ(cellText(shownRow, "paymentAmount"), QString::fromUtf8(r.amount));
        EXPECT_EQ(cellText(shownRow, "paymentRemaining"), QString::fromUtf8(r.remaining));
        EXPECT_EQ(cellText(shownRow, "paymentStatus"), QString::fromUtf8(r.status));
        EXPECT_EQ(cellText(shownRow, "paymentMonth"), "يناير");
        EXPECT_EQ(cellText(shownRow, "paymentMethod"), "نقدي");
        // Looks for the action's existence, not its visibility: a fully paid row must not have the
        // button at all, while partial and pending rows must.
        EXPECT_EQ(shownRow->findChild<QWidget *>("recordPaymentAction") != nullptr, r.canRecord);
    }

    click("filterChip_partial");
    waitUntilLoaded();
    // The filter keeps the list order, so "short" comes before "one". The tab badge follows the
    // filter and drops to 2, while the pill stays at 12.
    EXPECT_EQ(shownPaymentIds(), (QStringList { "short", "one" }));
    EXPECT_EQ(labelText("paymentsTabBadge"), "2");
    EXPECT_EQ(labelText("paymentsCountPill"), "12 دفعة | 3 مصروف") << "the pill counts every payment";
    EXPECT_EQ(bloc()->state().statusFilter, PaymentStatus::partial);

    // None of the seeded payments is overdue, so this filter leads to the empty state.
    click("filterChip_overdue");
    waitUntilLoaded();
    EXPECT_TRUE(shownPaymentIds().isEmpty());
    EXPECT_EQ(labelText("paymentsEmptyStateText"), "لا توجد مدفوعات");

    click("filterChip_all");
    waitUntilLoaded();
    EXPECT_EQ(shownPaymentIds().size(), 12);

    click("expensesTabButton");
    settle();
    QStringList log;
    for (ExpenseRow *e : window.findChildren<ExpenseRow *>()) {
        // Expense rows can exist as children without being shown, so hidden ones are left out of
        // the comparison.
        if (e->isVisible())
            log.append(cellText(e, "expenseTitle") + " | " + cellText(e, "expenseAmount") + " | "
                + cellText(e, "expenseCategory") + " | " + cellText(e, "expenseMethod") + " | "
                + cellText(e, "expenseDate"));
    }
    // Dates print day first and without leading zeros: 5 January 2026 becomes 5/1/2026. Each
    // category and method appears under its Arabic label.
    EXPECT_EQ(log,
        (QStringList { "إيجار يناير | 3000 ج | إيجار | نقدي | 5/1/2026",
            "كهرباء | 450 ج | مرافق (كهرباء/مياه) | فودافون كاش | 12/1/2026",
            "أقلام | 120 ج | أدوات ومستلزمات | نقدي | 28/12/2025" }));
}

// Counts row widgets that exist, visible or not, since what matters is when they are built.
TEST_F(PaymentsScreenTest, AListOfHundredsBuildsItsRowsAsTheyScrollIntoView)
{
    QList<Payment> many;
    for (int i = 0; i < 200; ++i)
        many.append(
            payment(QStringLiteral("m%1").arg(i), QStringLiteral("طالب"), 100, 100, PaymentStatus::paid));
    openPayments(many);
    auto *list = find<QAbstractScrollArea>("paymentsList");
    const int first = int(window.findChildren<PaymentRow *>().size());
    EXPECT_LT(first, 200);
    // Each scroll to the end may build another batch. The limit of 20 rounds ends the loop even if
    // no more rows appear, and the check after it then fails instead of hanging.
    for (int i = 0; i < 20 && window.findChildren<PaymentRow *>().size() < 200; ++i)
        scrollToEnd(list);
    EXPECT_EQ(window.findChildren<PaymentRow *>().size(), 200);
}

TEST_F(PaymentsScreenTest, CardsShowThisMonthsMoneyAndTheChartNeedsAWideWindow)
{
    // The 900 paid in December must stay out of the cards: revenue is 300 + 200 = 500, and profit
    // is 500 - 150 = 350.
    openPayments({ payment("a", "منى", 300, 300, PaymentStatus::paid, at(2026, 1, 3)),
                     payment("b", "منى", 200, 200, PaymentStatus::paid, at(2026, 1, 14)),
                     payment("december", "منى", 900, 900, PaymentStatus::paid, at(2025, 12, 20)) },
        { expense("e", "كهرباء", 150, ExpenseCategory::utilities, at(2026, 1, 8)) });
    EXPECT_EQ(find<StatCard>("revenueCard")->value(), "500 ج");
    EXPECT_EQ(find<StatCard>("expensesCard")->value(), "150 ج");
    EXPECT_EQ(find<StatCard>("profitCard")->value(), "350 ج");
    EXPECT_EQ(find<StatCard>("overdueCard")->value(), "0");

    auto *chart = qobject_cast<MonthlyRevenueChart *>(shown("revenueChart"));
    ASSERT_NE(chart, nullptr);
    // The chart covers six months ending with the current one, so index 0 is August and index 5 is
    // January.
    EXPECT_TRUE(chart->tooltipHtml(0).contains("أغسطس"));
    EXPECT_TRUE(chart->tooltipHtml(5).contains("يناير"));

    // Tries both sides of the limit: at a width of 599 the chart is gone but the tabs remain, and
    // at 600 it is back.
    resize(599);
    settle();
    EXPECT_EQ(shown("revenueChart"), nullptr);
    EXPECT_NE(shown("paymentsTabs"), nullptr);
    resize(600);
    settle();
    EXPECT_NE(shown("revenueChart"), nullptr);
}

TEST_F(PaymentsScreenTest, TheRevenueChartNamesItselfAndItsMonthsInTheInterfacesLanguage)
{
    openPayments({ payment("a", "منى", 300, 300, PaymentStatus::paid, at(2026, 1, 3)) }, {});
    // Finds the chart anew on each call, so it does not depend on the same widget surviving the
    // language change. It uses EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value. With no chart it gives a single empty text.
    const auto chartTexts = [this] {
        auto *chart = qobject_cast<MonthlyRevenueChart *>(shown("revenueChart"));
        EXPECT_NE(chart, nullptr);
        QStringList texts { chart ? chart->title() : QString() };
        for (const ChartCanvas::Label &label :
            chart ? chart->canvas()->bottomLabels() : QList<ChartCanvas::Label>())
            texts << label.text;
        return texts;
    };
    EXPECT_EQ(chartTexts(), (QStringList { "الإيرادات الشهرية", "أغس", "سبت", "أكت", "نوف", "ديس", "ينا" }));

    // The locale is switched before the theme is applied, so the strings are already English when
    // the interface refreshes. The open chart must follow without the screen being opened again.
    AppStrings::setCurrentLocale(QLocale(QLocale::English));
    ThemeManager::instance().apply(ThemeMode::light, QStringLiteral("en"));
    settle();
    EXPECT_EQ(chartTexts(), (QStringList { "Monthly Revenue", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan" }));
    auto *chart = qobject_cast<MonthlyRevenueChart *>(shown("revenueChart"));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->tooltipHtml(5).contains("January"));

    // The locale and the theme manager are shared by the whole process, so the English set above
    // is undone before the test ends.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
    ThemeManager::instance().reset();
    settle();
}

// Goes through the dialog's three outcomes in turn: dismissed, refused on bad input, and booked.
TEST_F(PaymentsScreenTest, RecordingAPaymentTakesOnlyAPositiveAmountAndConfirmsWhatWasStored)
{
    openPayments({ payment("due", "منى", 500, 0, PaymentStatus::pending, std::nullopt) });
    // Both ways of dismissing are tried with an amount already typed, so that the next opening
    // would reveal any leftover text.
    for (const char *closer : { "cancelButton", "closeButton" }) {
        SCOPED_TRACE(closer);
        ASSERT_NE(openRecordDialog("due"), nullptr);
        type("paymentAmountField", "100");
        click(QString::fromLatin1(closer));
        settle();
        EXPECT_EQ(shown("recordPaymentDialog"), nullptr);
    }
    // A QPointer turns null if the dialog is deleted, whereas a plain pointer would dangle.
    const QPointer<QDialog> dialog = openRecordDialog("due");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QLineEdit>("paymentAmountField")->text(), "") << "a closed dialog keeps nothing";
    EXPECT_EQ(labelText("recordPaymentRemaining"), "متبقي: 500 ج");

    // Zero, a negative number, text and an empty field are all refused alike: the message shows,
    // the dialog stays open and the typed text is kept for correction.
    for (const char *typed : { "0", "-5", "abc", "" }) {
        SCOPED_TRACE(typed);
        type("paymentAmountField", QString::fromLatin1(typed));
        click("savePaymentButton");
        settle();
        EXPECT_EQ(snackBarText(), "يرجى إدخال مبلغ صالح");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(find<QLineEdit>("paymentAmountField")->text(), QString::fromLatin1(typed));
    }
    // None of the four refused inputs may have reached the backend.
    EXPECT_TRUE(booked.isEmpty());

    // The backend takes its time: nothing is confirmed before it has the payment.
    const std::shared_ptr<FakeGate> booking
        = fake.holdRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 1);
    // The fraction tells the stored amount from the shown one: 250.75 must be sent whole, although
    // the message says 250.
    type("paymentAmountField", "250.75");
    click("method_vodafoneCash");
    click("savePaymentButton");
    settle(20);
    EXPECT_EQ(shown("recordPaymentDialog"), nullptr) << "the dialog closes while the backend books";
    // Waits until the request is held at the gate. Without this, the missing confirmation checked
    // next could just mean that nothing had been sent yet.
    ASSERT_TRUE(drive([&] { return booking->waiting() == 1; }));
    EXPECT_FALSE(snackBarsShown().contains("تم تسجيل الدفعة: 250 ج"));
    booking->release();
    ASSERT_TRUE(waitForMessage("تم تسجيل الدفعة: 250 ج"));
    ASSERT_EQ(booked.size(), 1);
    // The backend gets the method by its wire name, not by the label on the button.
    EXPECT_EQ(booked[0].value("p_amount").toDouble(), 250.75);
    EXPECT_EQ(booked[0].value("p_method").toString(), "vodafoneCash");
    EXPECT_EQ(snackBarKind(), SnackBarKind::success);
}

TEST_F(PaymentsScreenTest, ARefusedPaymentShowsOnlyItsFailureEveryTime)
{
    openPayments({ payment("due", "منى", 500, 100, PaymentStatus::partial) });
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 403,
        QJsonObject { { "code", "42501" }, { "message", "not allowed" } });
    // The second round proves that an identical failure is reported again and not swallowed as a
    // repeat.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The history keeps earlier messages, so the wait below looks for growth past this count.
        // Looking for the text alone would be satisfied by the first attempt's message in round
        // two.
        const qsizetype before = snackBarsShown().size();
        ASSERT_NE(openRecordDialog("due"), nullptr);
        type("paymentAmountField", "100");
        click("savePaymentButton");
        drive([&] { return snackBarsShown().size() > before; });
        settle();
        EXPECT_TRUE(snackBarText().startsWith("فشل تسجيل الدفعة: ")) << qPrintable(snackBarText());
        EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    }
    // Goes through the whole history, because a confirmation shown briefly and then replaced by
    // the failure would not be visible in the last message.
    for (const QString &message : snackBarsShown())
        EXPECT_FALSE(message.startsWith("تم تسجيل الدفعة")) << qPrintable(message);
}

// The same open dialog is used for every refused input and then for the accepted one, so errors
// have to clear as fields are corrected.
TEST_F(PaymentsScreenTest, RecordingAnExpenseChecksItsFieldsOnSave)
{
    openPayments({}, {});
    ASSERT_NE(openExpenseDialog(), nullptr);
    QStringList categories;
    auto *category = find<QComboBox>("expenseCategoryField");
    for (int i = 0; i < category->count(); ++i)
        categories.append(category->itemText(i));
    EXPECT_EQ(categories,
        (QStringList { "إيجار", "مرافق (كهرباء/مياه)", "الراتب", "صيانة", "أدوات ومستلزمات", "أخرى" }));
    EXPECT_EQ(category->currentText(), "أخرى");
    EXPECT_EQ(find<QComboBox>("expenseMethodField")->currentText(), "نقدي");
    EXPECT_FALSE(find<QLabel>("expenseTitleError")->isVisible()) << "nothing is checked before Save";

    // Each case has exactly one bad field, and the other must show no error. A title of spaces
    // counts as empty. The third case also shows that the title error from the second has gone
    // once "Rent" is typed.
    const struct
    {
        const char *title, *amount, *titleError, *amountError;
    } refused[] = {
        { "", "100", "يرجى ملء جميع الحقول", "" },
        { "   ", "100", "يرجى ملء جميع الحقول", "" },
        { "Rent", "", "", "يرجى إدخال مبلغ صالح" },
        { "Rent", "0", "", "يرجى إدخال مبلغ صالح" },
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(std::string(c.title) + "/" + c.amount);
        type("expenseTitleField", QString::fromLatin1(c.title));
        type("expenseAmountField", QString::fromLatin1(c.amount));
        click("saveExpenseButton");
        settle();
        EXPECT_EQ(labelText("expenseTitleError"), QString::fromUtf8(c.titleError));
        EXPECT_EQ(labelText("expenseAmountError"), QString::fromUtf8(c.amountError));
        EXPECT_NE(shown("recordExpenseDialog"), nullptr);
    }
    // Checked before the valid save, so any request found here would come from a refused one.
    EXPECT_TRUE(fake.requestsTo("POST", "/rest/v1/expenses").isEmpty());

    // The surrounding spaces must be gone from the stored description, which is expected to be
    // exactly "Rent".
    type("expenseTitleField", "  Rent  ");
    type("expenseAmountField", "1500");
    // Options are picked by their Arabic label, while the stored row holds the wire name "rent".
    choose("expenseCategoryField", "إيجار");
    choose("expenseMethodField", "تحويل بنكي");
    click("saveExpenseButton");
    ASSERT_TRUE(waitForMessage("تم تسجيل المصروف بنجاح"));
    const QList<QJsonObject> stored = fake.table("expenses").rowList();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("description").toString(), "Rent")
        << "trimmed, and an empty description adds nothing";
    EXPECT_EQ(stored[0].value("amount").toDouble(), 1500);
    EXPECT_EQ(stored[0].value("category").toString(), "rent");
    // The list is read again after the save.
    EXPECT_TRUE(drive([&] { return labelText("expensesTabBadge") == "1"; }));
}

// Enter in the amount field records what was typed, once, as the program installs it: the expense
// dialog pressed its cancel button and the expense was gone.
TEST_F(PaymentsScreenTest, EnterInTheAmountRecordsTheExpenseOrThePaymentOnce)
{
    // With this installed, Enter could be acted on both by the field and by a button. That is why
    // the test counts messages and bookings and does not merely look for one.
    EnterPressesButtons::install();
    openPayments({ payment("due", "منى", 500, 0, PaymentStatus::pending, std::nullopt) });
    const QPointer<QDialog> dialog = openRecordDialog("due");
    ASSERT_NE(dialog, nullptr);
    type("paymentAmountField", "abc");
    QTest::keyClick(find<QLineEdit>("paymentAmountField"), Qt::Key_Return);
    settle();
    EXPECT_EQ(snackBarText(), "يرجى إدخال مبلغ صالح");
    EXPECT_EQ(snackBarsShown().count("يرجى إدخال مبلغ صالح"), 1) << "told once";
    // The dialog is tested for null first, since a QPointer is empty once the dialog has been
    // deleted.
    ASSERT_TRUE(dialog && dialog->isVisible());
    type("paymentAmountField", "200");
    QTest::keyClick(find<QLineEdit>("paymentAmountField"), Qt::Key_Return);
    ASSERT_TRUE(waitForMessage("تم تسجيل الدفعة: 200 ج"));
    // Closing may hide the dialog or delete it, and either one ends the wait.
    ASSERT_TRUE(drive([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(booked.size(), 1) << "recorded once";

    ASSERT_NE(openExpenseDialog(), nullptr);
    type("expenseTitleField", "Rent");
    type("expenseAmountField", "1500");
    // The same key in the expense dialog must save and not cancel: exactly one row reaches the
    // backend's table.
    QTest::keyClick(find<QLineEdit>("expenseAmountField"), Qt::Key_Return);
    ASSERT_TRUE(waitForMessage("تم تسجيل المصروف بنجاح"));
    EXPECT_EQ(fake.table("expenses").rowList().size(), 1);
}

TEST_F(PaymentsScreenTest, HeaderActionsGoToTheirScreensAndF5LoadsAgain)
{
    openPayments({ payment("a", "منى", 300, 300, PaymentStatus::paid) });
    EXPECT_EQ(labelText("billingChip"), "شهري");
    // Changes the centre in the backend and reloads only the provider. The payments screen is
    // neither reopened nor refreshed, so the chip has to react to the provider.
    fake.table("centers").update(
        "id", "c1", QJsonObject { { "billing_config", QJsonObject { { "billing_type", "per_session" } } } });
    await(centerProvider().loadCenterData());
    settle();
    EXPECT_EQ(labelText("billingChip"), "بالحصة") << "the chip follows the centre context";

    // Puts a second payment straight into the local cache, behind the open screen. It can show up
    // only if F5 really loads again.
    PaymentsLocalSource().savePayments({ payment("a", "منى", 300, 300, PaymentStatus::paid),
        payment("b", "سارة", 200, 200, PaymentStatus::paid) });
    QTest::keyClick(find<QWidget>("paymentsScroll"), Qt::Key_F5);
    waitUntilLoaded();
    EXPECT_EQ(shownPaymentIds(), (QStringList { "a", "b" }));

    click("refreshButton");
    waitUntilLoaded();
    EXPECT_EQ(shownPaymentIds().size(), 2);

    click("quickCollectionButton");
    drive([&] { return router->location() == "/quick-collection"; });
    // The previous click left the payments screen, so it is opened again before its other header
    // action is tried.
    open("/payments", 1440, 900);
    waitUntilLoaded();
    click("recordPaymentButton");
    drive([&] { return router->location() == "/payments/record"; });
    EXPECT_EQ(router->location(), "/payments/record");
}

TEST_F(PaymentsScreenTest, OfflineTheCachesServeAndWritesAreStoredQueuedAndShown)
{
    signInToCentre();
    PaymentsLocalSource().savePayments({ payment("due", "منى", 500, 0, PaymentStatus::pending, std::nullopt),
        payment("paid", "سارة", 300, 300, PaymentStatus::paid) });
    ExpensesLocalSource().saveExpenses({ expense("e1", "كهرباء", 150, ExpenseCategory::utilities) });
    // The caches are old: online they would be read again.
    clock->advance(3'600'000);
    // The app is told it is offline and the fake backend stops answering as well, so everything
    // shown from here on has to come from the caches.
    setOnline(false);
    fake.goAway();
    open("/payments", 1440, 900);
    waitUntilLoaded();
    EXPECT_EQ(shownPaymentIds(), (QStringList { "due", "paid" }));
    EXPECT_EQ(labelText("paymentsCountPill"), "2 دفعة | 1 مصروف");
    // The unpaid invoice adds nothing: 0 + 300 = 300.
    EXPECT_EQ(find<StatCard>("revenueCard")->value(), "300 ج");

    ASSERT_NE(openRecordDialog("due"), nullptr);
    type("paymentAmountField", "120");
    click("method_instaPay");
    click("savePaymentButton");
    ASSERT_TRUE(waitForMessage("تم تسجيل الدفعة: 120 ج"));
    waitUntilLoaded();
    // An offline write is queued once for later, on top of being confirmed and listed at once.
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].tableName, "payments");
    QStringList methods;
    // The new payment's id is not known to the test, so the methods of all shown rows are
    // collected and searched for the one chosen in the dialog.
    for (const QString &id : shownPaymentIds())
        methods.append(cellText(row(id), "paymentMethod"));
    EXPECT_TRUE(methods.contains("انستاباي")) << qPrintable(methods.join(", "));
    // Paying part of "due" adds a row of its own to the list, so the count goes from 2 to 3.
    EXPECT_EQ(labelText("paymentsCountPill"), "3 دفعة | 1 مصروف");

    ASSERT_NE(openExpenseDialog(), nullptr);
    type("expenseTitleField", "صيانة التكييف");
    type("expenseAmountField", "700");
    choose("expenseCategoryField", "صيانة");
    choose("expenseMethodField", "فودافون كاش");
    click("saveExpenseButton");
    ASSERT_TRUE(waitForMessage("تم تسجيل المصروف بنجاح"));
    waitUntilLoaded();
    // The expense joins the payment in the same queue, making two operations.
    EXPECT_EQ(sync->queue().operations().size(), 2);
    click("expensesTabButton");
    settle();
    QStringList log;
    for (ExpenseRow *e : window.findChildren<ExpenseRow *>())
        log.append(cellText(e, "expenseTitle") + " | " + cellText(e, "expenseCategory") + " | "
            + cellText(e, "expenseMethod"));
    EXPECT_TRUE(log.contains("صيانة التكييف | صيانة | فودافون كاش")) << qPrintable(log.join("\n"));
}

// Guards against a duplicate: the first replay is stored but its answer is lost, so the queued
// operation looks unsent although the row already exists.
TEST_F(PaymentsScreenTest, AnExpenseReplayedAfterALostReplyIsListedOnceUnderItsOwnId)
{
    signInToCentre();
    setOnline(false);
    fake.goAway();
    open("/payments", 1440, 900);
    waitUntilLoaded();
    ASSERT_NE(openExpenseDialog(), nullptr);
    type("expenseTitleField", "صيانة التكييف");
    type("expenseAmountField", "700");
    click("saveExpenseButton");
    ASSERT_TRUE(waitForMessage("تم تسجيل المصروف بنجاح"));
    waitUntilLoaded();
    ASSERT_EQ(sync->queue().operations().size(), 1);
    // The id is given while offline and travels with the queued operation. The stored row and the
    // listed row are both compared with it at the end.
    const QString expenseId = sync->queue().operations().first().recordId;

    // The backend stores the replayed expense and the connection drops before its answer.
    fake.comeBack();
    setOnline(true);
    fake.failAfterWork("POST", "/rest/v1/expenses", 0, 1);
    // The tables are registered and the queue stage added before the sync starts, since the run
    // below has to find both in place.
    SyncedTables::registerAll(sync->tables());
    sync->addStage(std::make_shared<SyncQueueRunner>());
    bool ended = false;
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame, while captures would die with the temporary lambda at the
    // first suspension. The shared pointer in the frame keeps the service alive until the sync
    // ends.
    Async::start([](std::shared_ptr<SyncService> engine, bool *done) -> QCoro::Task<> {
        co_await engine->syncAll();
        *done = true;
    }(sync, &ended));
    ASSERT_TRUE(drive([&] { return ended; }));
    // An empty queue means the operation was settled despite the lost answer, not left to be sent
    // again.
    EXPECT_TRUE(sync->queue().operations().isEmpty());

    // Later, the list is read from the backend again.
    clock->advance(600'000);
    click("refreshButton");
    waitUntilLoaded();
    click("expensesTabButton");
    settle();
    // A replay under a fresh id would leave two rows here. The assertion also makes sure there is
    // a row before the first one is read.
    ASSERT_EQ(fake.table("expenses").count(), 1);
    EXPECT_EQ(fake.table("expenses").rowList().first().value("id").toString(), expenseId);
    QStringList rows;
    for (ExpenseRow *e : window.findChildren<ExpenseRow *>()) {
        if (e->isVisible())
            rows.append(
                e->objectName() + " | " + cellText(e, "expenseTitle") + " | " + cellText(e, "expenseAmount"));
    }
    // The row's object name carries the expense id, so this single comparison covers identity,
    // text and the absence of a second visible row.
    EXPECT_EQ(rows, QStringList { "expenseRow_" + expenseId + " | صيانة التكييف | 700 ج" });
}
