/*
 * Drives the quick fee desk through its widgets against a fake backend and compares what the user
 * sees with the calls, rows and queued operations left behind. The usual path is to put prices,
 * students and payments into the fake, sign in, open the desk, pick a student and tap the monthly
 * or session card, which books the money and puts it in the day's log with an undo. Taps and
 * answers are asynchronous, so the tests drive or settle the event loop before they check a
 * result. Within one test the fake, the recorded invoice calls and the router keep their state, so
 * table-driven tests return to "/" before reopening the desk, and counts add up from row to row.
 */
#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "core/sync/sync_service.h"
#include "features/payments/presentation/quick_collection/today_log_panel.h"
#include "features/settings/data/settings_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/async.h"
#include "quick_desk_fixture.h"
#include "shared/widgets/app_button.h"

namespace {

using QuickDeskFlow = QuickDeskTest;

// The mark expected on the monthly card when the matching invoice item carries a proration_factor
// of 0.5; where no such item applies, the tests expect an empty reason.
const QString proRateReason = QStringLiteral("تم احتساب المبلغ جزئياً لأن الطالب انضم بعد بداية الشهر");

// A time on 15 January 2026, the day these tests treat as today. Money dated with it belongs in
// the day's log and total, while 14 January counts as yesterday.
QDateTime today(int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 1, 15), QTime(hour, minute));
}

// Owed and nothing received, as the barcode check-in keeps a session's charge.
Payment pendingCharge(const QString &studentId, double amount)
{
    // The due date is today, so it is the pending status, not an older date, that the log has to
    // go by when it leaves this charge out.
    Payment charge;
    charge.studentId = studentId;
    charge.studentName = studentId;
    charge.amount = amount;
    charge.status = PaymentStatus::pending;
    charge.month = QStringLiteral("1");
    charge.dueDate = today(9);
    return charge;
}

// Reads the ids of the waiting fees back from the object names of their frames: mid(14) drops the
// 14 characters of "awaitingEntry_". The prefix and that number must change together. Hidden
// frames are found too, so visibility has to be checked on the panel itself.
QStringList awaitingIds(QWidget *panel)
{
    QStringList ids;
    for (QFrame *entry : panel->findChildren<QFrame *>()) {
        if (entry->objectName().startsWith(QStringLiteral("awaitingEntry_")))
            ids.append(entry->objectName().mid(14));
    }
    return ids;
}

// Returns the ids in the order of the panel's child tree, not by position on screen, so the
// newest-first checks rely on the entries being created in the order they are shown. mid(9) drops
// "logEntry_", so "logEntry_abc" gives "abc".
QStringList logIds(QWidget *panel)
{
    QStringList ids;
    for (QFrame *entry : panel->findChildren<QFrame *>()) {
        if (entry->objectName().startsWith(QStringLiteral("logEntry_")))
            ids.append(entry->objectName().mid(9));
    }
    return ids;
}

} // namespace

// addPrice without extra fields gives 400 a month and 50 a session, the amounts many later tests
// count on. Of the three prices here p2 fails on its flag and p3 on its end date, which lies two
// weeks before the test's day, so the one that is left can be preselected.
TEST_F(QuickDeskFlow, AValidPriceShowsItsMonthlyAndSessionAmountsAndTheCardsWaitForAStudent)
{
    addPrice("p1", "Math");
    addPrice("p2", "Old", QJsonObject { { "is_active", false } });
    addPrice("p3", "Ended", QJsonObject { { "valid_until", "2026-01-01" } });
    signInToCentre(centre);
    openDesk();

    auto *prices = find<QComboBox>("priceSelector");
    ASSERT_EQ(prices->count(), 1) << "inactive and expired prices are left out";
    EXPECT_EQ(prices->currentText(), "Math") << "the only valid price is preselected";
    EXPECT_EQ(labelText("monthlyPriceChip"), QStringLiteral("الاشتراك الشهري: 400.0 ج.م"));
    EXPECT_EQ(labelText("sessionPriceChip"), QStringLiteral("سعر الحصة: 50.0 ج.م"));
    EXPECT_EQ(labelText("activePricingBadge"), QStringLiteral("تسعير نشط"));
    EXPECT_EQ(monthlyCard()->amountText(), QStringLiteral("400.0 ج.م"));
    EXPECT_EQ(sessionCard()->amountText(), QStringLiteral("50.0 ج.م"));
    EXPECT_EQ(requiredChild<QLabel>(monthlyCard(), "cardSubtitle")->text(),
        QStringLiteral("تسجيل دفعة شهر 1 الفورية"));
    EXPECT_TRUE(monthlyCard()->proRateReason().isEmpty());

    for (QuickActionCard *card : { monthlyCard(), sessionCard() }) {
        EXPECT_EQ(card->mode(), QuickActionCard::Mode::disabled);
        EXPECT_FALSE(card->isEnabled());
        EXPECT_DOUBLE_EQ(card->opacity(), QuickActionCard::disabledOpacity);
        // A click on a disabled card must book nothing; the check for zero calls comes after
        // settle, so that a booking started by the click would have had time to show up.
        click(card);
    }
    settle();
    EXPECT_TRUE(invoices.addCalls.isEmpty());
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 0.0 ج.م"));
    EXPECT_EQ(find<QWidget>("backButton")->isVisible(), false)
        << "opened from the sidebar there is no way back";
}

// With one price the desk selects it unasked. With several it needs a hint: the subject's name
// picks its price, and a subject without a price, or a teacher id beside the subject, falls back
// to the first.
TEST_F(QuickDeskFlow, PreselectsThePriceBySubjectUnlessATeacherIsNamed)
{
    signInToCentre(centre);
    // Math is added before Bio although it sorts after it, so a row that expects Math for "the
    // first" also shows that the list is not taken alphabetically.
    const struct
    {
        const char *name;
        QStringList subjects;
        QVariantMap extra;
        QString selected; // empty: nothing selected
    } cases[] = {
        { "the only price", { "Math" }, {}, "Math" },
        { "two prices and no subject", { "Math", "Bio" }, {}, "" },
        { "the subject's price", { "Math", "Bio" }, { { "subjectName", "Bio" } }, "Bio" },
        { "a subject without a price takes the first", { "Math", "Bio" }, { { "subjectName", "Physics" } },
            "Math" },
        { "a teacher id takes the first", { "Math", "Bio" },
            { { "subjectName", "Bio" }, { "teacherId", "t1" } }, "Math" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Prices from the row before would turn a one-price case into a several-price case, so the
        // table starts empty for each row.
        fake.table("course_prices_view").clear();
        for (const QString &subject : c.subjects)
            addPrice("p-" + subject, subject);
        // The cached prices age out, so that each case reads its own.
        clock->advance(301'000);
        // Leaving the desk first means that openDesk arrives anew with this row's arguments
        // instead of meeting a desk that is already open with the last row's choice.
        router->go(QStringLiteral("/"));
        settle();
        openDesk(c.extra);
        ASSERT_NE(desk(), nullptr);
        EXPECT_EQ(desk()->selectedPrice() ? desk()->selectedPrice()->subjectName : QString(), c.selected);
        EXPECT_EQ(find<QComboBox>("priceSelector")->currentText(), c.selected);
        // Both sides are negated empty checks, so this one line covers both directions: a badge
        // with a selected price, and no badge without one.
        EXPECT_EQ(!labelText("activePricingBadge").isEmpty(), !c.selected.isEmpty());
    }
}

// The screen is built by hand here instead of through the router, because it has to get a
// CenterProvider that holds no centre while the signed-in fixture has one.
TEST_F(QuickDeskFlow, WithoutACentreTheErrorViewOffersARetry)
{
    addPrice("p1", "Math");
    signInToCentre(centre);
    // Signing in may send requests of its own; clearing them lets the last check of this test
    // speak for the screen alone.
    fake.clearRequests();
    CenterProvider noCentre;
    SettingsRepository prices { NetworkMonitor::instance() };
    // Declared after noCentre and prices, so it is destroyed before them. The layout makes the
    // host the parent of the screen, so the screen goes with it while the objects it was given
    // still exist.
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *screen = new QuickFeeCollectionScreen(otherDesk, prices, studentsRepository(), noCentre);
    layout->addWidget(screen);
    host.resize(1200, 800);
    host.show();
    settle();

    auto *text = screen->findChild<QLabel *>("quickDeskErrorText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), QStringLiteral("الرجاء اختيار المركز أولاً من الشاشة الرئيسية"));
    auto *retry = screen->findChild<AppButton *>("retryButton");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->text(), QStringLiteral("إعادة المحاولة"));
    click(retry);
    settle();
    // Looked up again instead of reusing the old pointer, since the retry may have rebuilt the
    // error view and deleted the first label.
    text = screen->findChild<QLabel *>("quickDeskErrorText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible()) << "still no centre";
    EXPECT_TRUE(fake.requestsTo("GET", "/rest/v1/course_prices").isEmpty());
}

// The invoice item is matched to the price by course name, and its amount is taken as it stands:
// 250 is shown and booked, not 250 times 0.5. The factor accounts for the mark on the card, not
// for a second reduction.
TEST_F(QuickDeskFlow, AProratedInvoiceItemSetsTheMonthlyAmountAndItsMark)
{
    addPrice("p1", "Math");
    addPrice("p2", "Bio");
    addStudent("s1", "Ali");
    // The Bio item stands first, so a desk that simply took the first item would show 90 instead
    // of 250.
    invoiceItems["s1"] = QJsonArray { QJsonObject { { "course_name", "Bio" }, { "amount", 90 } },
        QJsonObject { { "course_name", "Math" }, { "amount", 250 }, { "proration_factor", 0.5 } } };
    signInToCentre(centre);
    // As the group details screen opens it for one enrolled student.
    openDesk({ { "subjectName", "Math" }, { "studentId", "s1" } });

    ASSERT_TRUE(desk()->selectedStudent());
    EXPECT_EQ(labelText("studentBoxTitle"), "Ali");
    EXPECT_EQ(monthlyCard()->amountText(), QStringLiteral("250.0 ج.م"));
    EXPECT_EQ(monthlyCard()->proRateReason(), proRateReason);
    EXPECT_EQ(sessionCard()->amountText(), QStringLiteral("50.0 ج.م"))
        << "the invoice plays no part for a session";
    EXPECT_EQ(labelText("monthlyPriceChip"), QStringLiteral("الاشتراك الشهري: 400.0 ج.م"))
        << "the chip shows the price";
    // The card fades to full opacity once it is enabled, so the test runs the event loop until the
    // fade has ended and taps after that.
    drive([this] { return monthlyCard()->opacity() == 1.0; });
    EXPECT_EQ(monthlyCard()->mode(), QuickActionCard::Mode::enabled);

    tap(monthlyCard());
    ASSERT_EQ(invoices.addCalls.size(), 1);
    EXPECT_EQ(invoices.addCalls.last().value("p_amount").toDouble(), 250);
}

// Guards against a late answer overwriting a newer choice. Sara has no invoice items, so an amount
// of 250 or a proration mark on her card could come only from Ali's invoice.
TEST_F(QuickDeskFlow, AnInvoiceThatAnswersAfterAnotherStudentWasPickedIsDropped)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    invoiceItems["s1"] = QJsonArray { QJsonObject {
        { "course_name", "Math" }, { "amount", 250 }, { "proration_factor", 0.5 } } };
    signInToCentre(centre);
    openDesk();
    // The gate matches the student id in the request body as well as the path, so Sara's own
    // invoice request is not held and can be answered while Ali's still waits.
    const std::shared_ptr<FakeGate> alisInvoice = fake.holdWhere(
        [](const FakeRequest &request) {
            return request.path.endsWith("get_or_create_student_invoice")
                && request.json().toObject().value("p_student_id") == "s1";
        },
        1);

    pickStudent("Ali");
    EXPECT_EQ(monthlyCard()->amountText(), QStringLiteral("400.0 ج.م"))
        << "Ali's invoice has not answered yet";
    // Ali's request must already be waiting at the gate before Sara is picked. Otherwise it might
    // not have been sent yet, and the test would pass without a late answer ever arriving.
    ASSERT_TRUE(drive([&] { return alisInvoice->waiting() == 1; }));
    pickStudent("Sara");
    alisInvoice->release();
    // The released answer has to arrive and be handled before the checks, or they would merely see
    // the state from before it.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    settle();

    ASSERT_TRUE(desk()->selectedStudent());
    EXPECT_EQ(desk()->selectedStudent()->id, "s2");
    EXPECT_EQ(monthlyCard()->amountText(), QStringLiteral("400.0 ج.م"));
    EXPECT_TRUE(monthlyCard()->proRateReason().isEmpty());
}

// Follows one fee from the tap to its undo: the invoice call, the recalculation, the message, the
// cleared fields, the log entry and the total. What belongs to the student is reset, while the
// price stays.
TEST_F(QuickDeskFlow, AMonthlyRecordBooksThePriceWithItsNotesAndClearsTheStudent)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    signInToCentre(centre);
    openDesk();
    pickStudent("Ali");
    click("optionsToggle");
    type("notesField", QStringLiteral("خصم أخوة"));
    // An empty amount field means the card's own amount, so 400 is booked.
    type("amountField", "");

    tap(monthlyCard());
    ASSERT_EQ(invoices.addCalls.size(), 1);
    const QString invoice = invoices.invoiceFor("s1", 1, 2026);
    EXPECT_EQ(invoices.addCalls[0].value("p_invoice_id").toString(), invoice);
    EXPECT_EQ(invoices.addCalls[0].value("p_amount").toDouble(), 400);
    EXPECT_EQ(invoices.addCalls[0].value("p_method").toString(), "cash");
    // The note is made of the kind of fee, the subject and the typed text, joined with " - "; with
    // no typed text the last part and its dash are left out, as the typed-amount test expects.
    EXPECT_EQ(
        invoices.addCalls[0].value("p_notes").toString(), QStringLiteral("اشتراك شهر: Math - خصم أخوة"));
    EXPECT_TRUE(invoices.recalculated.contains(invoice));
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم تسجيل مبلغ 400.0 ج.م للطالب (Ali) بنجاح")));
    EXPECT_FALSE(desk()->selectedStudent());
    EXPECT_EQ(labelText("studentBoxTitle"), QStringLiteral("اضغط للبحث عن طالب أو استخدم قارئ الباركود..."));
    EXPECT_TRUE(find<QLineEdit>("notesField")->text().isEmpty());
    EXPECT_EQ(find<QComboBox>("priceSelector")->currentText(), "Math")
        << "the price stays for the next student";
    EXPECT_EQ(monthlyCard()->mode(), QuickActionCard::Mode::disabled);

    // The log lists the payment as the backend booked it, under the backend's id, with its undo.
    const QString bookedId = fake.table("invoice_payments").rowList().first().value("id").toString();
    auto *panel = find<QWidget>("todayLogPanel");
    EXPECT_EQ(logIds(panel), QStringList { bookedId });
    EXPECT_EQ(labelText("todayLogCount"), QStringLiteral("1 عملية"));
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 400.0 ج.م"));
    auto *entry = find<QFrame>("logEntry_" + bookedId);
    EXPECT_EQ(requiredChild<QLabel>(entry, "logEntryAmount")->text(), QStringLiteral("+400.0 ج.م"));
    EXPECT_EQ(requiredChild<QLabel>(entry, "logEntryName")->text(), "Ali");
    auto *undo = entry->findChild<QToolButton *>("undoButton");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->toolTip(), QStringLiteral("تراجع عن التحصيل"));

    click(undo);
    click("confirmUndoButton");
    // The undo call is recorded before the desk has reloaded, so waiting for the call is not
    // enough: waitUntilLoaded must follow before the log and the total are read.
    drive([this] { return !invoices.undoCalls.isEmpty(); });
    waitUntilLoaded();
    EXPECT_EQ(invoices.undoCalls.last().value("p_payment_id").toString(), bookedId);
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم التراجع عن الدفع بنجاح")));
    EXPECT_TRUE(logIds(find<QWidget>("todayLogPanel")).isEmpty());
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 0.0 ج.م"));
}

// A typed number replaces the card's amount, and text that is no number is ignored in favour of
// it. Whatever results must be above zero: "abc" books 400 and "1.5e2" books 150, while "0", "-5"
// and an empty field on a free session are refused.
TEST_F(QuickDeskFlow, TheTypedAmountReplacesTheCardsAndNothingIsBookedForNoMoney)
{
    addPrice("p1", "Math");
    addPrice("p2", "Free", QJsonObject { { "session_price", 0 } });
    signInToCentre(centre);
    const QString refused = AppStrings::of().enterValidAmount();
    // Pins the wording once, so the rows below can compare the snack bar with the app's own
    // string.
    ASSERT_EQ(refused, QStringLiteral("يرجى إدخال مبلغ صالح"));
    const struct
    {
        const char *typed;
        const char *price;
        bool monthly;
        double booked; // 0: refused
    } cases[] = {
        { " 200 ", "Math", true, 200 },
        { "abc", "Math", true, 400 },
        { "1.5e2", "Math", false, 150 },
        { "", "Math", false, 50 },
        { "0", "Math", true, 0 },
        { "-5", "Math", false, 0 },
        { "", "Free", false, 0 },
    };
    int student = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.price);
        // Each row gets a student of its own, s1 "Student 1", s2 "Student 2" and so on, so no row
        // works on an invoice that an earlier row has paid into.
        const QString id = QStringLiteral("s%1").arg(++student);
        const QString name = QStringLiteral("Student %1").arg(student);
        addStudent(id, name);
        router->go(QStringLiteral("/"));
        settle();
        openDesk();
        // Two prices and no subject leave the selector empty, so the price must be chosen before
        // the cards can be enabled.
        choose("priceSelector", c.price);
        pickStudent(name);
        click("optionsToggle");
        type("amountField", QString::fromUtf8(c.typed));
        // The calls of earlier rows stay in the list, so a row compares with the count from just
        // before its own tap: one more when booked, the same when refused.
        const qsizetype before = invoices.addCalls.size();

        tap(c.monthly ? monthlyCard() : sessionCard());
        if (c.booked > 0) {
            ASSERT_EQ(invoices.addCalls.size(), before + 1);
            EXPECT_EQ(invoices.addCalls.last().value("p_amount").toDouble(), c.booked);
            EXPECT_EQ(invoices.addCalls.last().value("p_notes").toString(),
                (c.monthly ? QStringLiteral("اشتراك شهر: ") : QStringLiteral("حصة مباشر: ")) + c.price);
            EXPECT_TRUE(find<QLineEdit>("amountField")->text().isEmpty());
        } else {
            EXPECT_EQ(invoices.addCalls.size(), before);
            EXPECT_EQ(snackBarText(), refused);
            EXPECT_EQ(snackBarKind(), SnackBarKind::warning);
            ASSERT_TRUE(desk()->selectedStudent()) << "the selection stays for a corrected amount";
            EXPECT_EQ(find<QLineEdit>("amountField")->text(), QString::fromUtf8(c.typed));
            // A refused amount must not slip into the offline queue either, from where it could be
            // sent later.
            EXPECT_TRUE(sync->queue().operations().isEmpty());
        }
    }
}

// A refusal is an answer, unlike a lost connection: the payment is neither queued nor logged, and
// the desk keeps everything the user entered so that the fee can be tried again.
TEST_F(QuickDeskFlow, ARecordTheBackendRefusesKeepsTheStudentAndTheFields)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    signInToCentre(centre);
    openDesk();
    pickStudent("Ali");
    click("optionsToggle");
    type("amountField", "150");
    type("notesField", QStringLiteral("دفع جزئي"));
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 400,
        QJsonObject { { "code", "P0001" }, { "message", "Invoice is closed" } });

    tap(sessionCard());
    EXPECT_TRUE(snackBarText().startsWith(QStringLiteral("خطأ في حفظ المعاملة: ")))
        << qPrintable(snackBarText());
    // The user is told that the server refused and that the reason is in the system log. The start
    // and the end are checked separately, which leaves the text between them free.
    EXPECT_TRUE(snackBarText().endsWith(QStringLiteral("رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.")))
        << qPrintable(snackBarText());
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    ASSERT_TRUE(desk()->selectedStudent());
    EXPECT_EQ(find<QLineEdit>("amountField")->text(), "150");
    EXPECT_EQ(find<QLineEdit>("notesField")->text(), QStringLiteral("دفع جزئي"));
    EXPECT_EQ(sessionCard()->mode(), QuickActionCard::Mode::enabled) << "a second try is one tap away";
    EXPECT_TRUE(sync->queue().operations().isEmpty()) << "a refused payment is not queued";
    EXPECT_TRUE(logIds(find<QWidget>("todayLogPanel")).isEmpty());
}

// The copy counts as money taken today, but it has no undo button while no read from the backend
// has listed it.
TEST_F(QuickDeskFlow, ALocalCopyThatTheBackendKeepsUnderItsOwnIdOffersNoUndo)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    signInToCentre(centre);
    openDesk();
    pickStudent("Ali");
    // The payment reaches the backend, but the read that follows fails: the log shows this
    // machine's copy, which no backend read has listed yet.
    fake.failRoute("GET", "/rest/v1/invoice_payments", 503);

    tap(monthlyCard());
    ASSERT_EQ(invoices.addCalls.size(), 1);
    const QStringList listed = logIds(find<QWidget>("todayLogPanel"));
    // An ASSERT, because the lines below call first(), which must not run on an empty list.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(fake.table("invoice_payments").find("id", listed.first())) << "kept under the desk's own id";
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 400.0 ج.م"));
    EXPECT_EQ(find<QFrame>("logEntry_" + listed.first())->findChild<QToolButton *>("undoButton"), nullptr);
}

// Of four records two count as received today: 150 + 80.5 = 230.5. Yesterday's 100 would make it
// 330.5 and the pending charge of 60 would make it 290.5, so the total shows whether either
// slipped in.
TEST_F(QuickDeskFlow, TheLogListsMoneyReceivedTodayAndAnUndoWaitsForItsConfirmation)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    const QString early = addBackendPayment("s2", 150, today(9, 30), QStringLiteral("حصة مباشر: Math"));
    const QString late = addBackendPayment("s1", 80.5, today(14, 5));
    addBackendPayment("s1", 100, QDateTime(QDate(2026, 1, 14), QTime(18, 0)));
    signInToCentre(centre);
    // The barcode check-in keeps a session's charge after the payments were read.
    await(otherDesk.getPayments());
    await(otherDesk.addPayment(pendingCharge("s1", 60)));
    // Once the cache has aged, the desk reads the backend's list itself (the charge stays in front).
    clock->advance(301'000);
    openDesk();

    auto *panel = find<QWidget>("todayLogPanel");
    EXPECT_EQ(logIds(panel), (QStringList { late, early }))
        << "newest first; yesterday's and the charge left out";
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 230.5 ج.م"));
    EXPECT_EQ(requiredChild<QLabel>(find<QFrame>("logEntry_" + late), "logEntryTime")->text(), "02:05 م");
    EXPECT_EQ(requiredChild<QLabel>(find<QFrame>("logEntry_" + early), "logEntryTime")->text(), "09:30 ص");

    // Cancelled: nothing happens.
    click(find<QFrame>("logEntry_" + early)->findChild<QToolButton *>("undoButton"));
    ASSERT_NE(shown("undoConfirmDialog"), nullptr);
    EXPECT_EQ(find<QLabel>("undoQuestion")->text(),
        QStringLiteral("هل أنت متأكد من رغبتك في إلغاء هذا التحصيل؟ سيتم خصمه من الفاتورة."));
    // Cancelling must leave both the backend and the list alone; no undo call may be recorded up
    // to this point.
    click("cancelUndoButton");
    settle();
    EXPECT_TRUE(invoices.undoCalls.isEmpty());
    EXPECT_EQ(logIds(panel), (QStringList { late, early }));

    // Refused by the backend: the message, the entry kept, nothing reloaded.
    fake.failRoute("POST", "/rest/v1/rpc/undo_payment_from_invoice", 500);
    // Counted before the undo is tried. A reload of the desk would read the prices again, so an
    // unchanged count afterwards shows that the failed undo did not start one.
    const qsizetype priceReads = fake.requestsTo("GET", "/rest/v1/course_prices").size();
    click(find<QFrame>("logEntry_" + early)->findChild<QToolButton *>("undoButton"));
    click("confirmUndoButton");
    drive([this] { return snackBarText().startsWith(QStringLiteral("حدث خطأ أثناء التراجع: ")); });
    EXPECT_EQ(snackBarKind(), SnackBarKind::failure);
    settle();
    EXPECT_EQ(logIds(find<QWidget>("todayLogPanel")), (QStringList { late, early }));
    EXPECT_EQ(fake.requestsTo("GET", "/rest/v1/course_prices").size(), priceReads);
    EXPECT_TRUE(fake.table("invoice_payments").find("id", early));
}

// The invoice item of 250 exists in the backend but cannot be read offline, so the desk falls back
// to the full price of 400 and queues the payment. An undo then depends on where the payment
// lives: a queued one can be taken back here, a booked one needs a connection.
TEST_F(QuickDeskFlow, OfflineTheDeskWorksFromThePriceAndKeepsWhatOnlyTheBackendCanUndo)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    invoiceItems["s1"] = QJsonArray { QJsonObject {
        { "course_name", "Math" }, { "amount", 250 }, { "proration_factor", 0.5 } } };
    const QString backendPayment = addBackendPayment("s2", 150, today(9));
    signInToCentre(centre);
    // Read once online: the prices, the roster and the payments are cached.
    await(studentsRepository().getStudents());
    openDesk();

    setOnline(false);
    fake.goAway();
    // The desk opened online is left and opened again, so that the page under test loads its data
    // while offline.
    router->go(QStringLiteral("/"));
    settle();
    openDesk();
    EXPECT_EQ(find<QComboBox>("priceSelector")->currentText(), "Math") << "the cached prices";
    pickStudent("Ali");
    EXPECT_EQ(monthlyCard()->amountText(), QStringLiteral("400.0 ج.م")) << "offline the invoice has no items";

    tap(monthlyCard());
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم تسجيل مبلغ 400.0 ج.م للطالب (Ali) بنجاح")));
    const QList<SyncOperation> queued = sync->queue().operations();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].tableName, "payments");
    // The queued record's id is also the id of the log entry, which is how the test finds the
    // entry and its undo button below.
    const QString localId = queued[0].recordId;
    auto *panel = find<QWidget>("todayLogPanel");
    EXPECT_EQ(logIds(panel), (QStringList { localId, backendPayment }));
    // The queued 400 counts like booked money: 400 + 150 = 550.
    EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 550.0 ج.م"));

    // The backend's payment cannot be undone from here.
    click(find<QFrame>("logEntry_" + backendPayment)->findChild<QToolButton *>("undoButton"));
    click("confirmUndoButton");
    drive([this] { return snackBarText().startsWith(QStringLiteral("حدث خطأ أثناء التراجع: ")); });
    EXPECT_EQ(
        snackBarText(), QStringLiteral("حدث خطأ أثناء التراجع: يجب توفر اتصال بالإنترنت لتعديل البيانات"));

    // The payment that never left this machine goes, with its queued create.
    click(find<QFrame>("logEntry_" + localId)->findChild<QToolButton *>("undoButton"));
    click("confirmUndoButton");
    drive([this] { return snackBarText() == QStringLiteral("تم التراجع عن الدفع بنجاح"); });
    waitUntilLoaded();
    EXPECT_EQ(logIds(find<QWidget>("todayLogPanel")), QStringList { backendPayment });
    // The queued create must go together with the log entry, or the next sync would send a payment
    // that the user has taken back. Neither undo in this test reaches the backend's undo call.
    EXPECT_TRUE(sync->queue().operations().isEmpty());
    EXPECT_TRUE(invoices.undoCalls.isEmpty());
}

// The desk is not opened before the connection goes, so no price has been cached by it. Having
// nothing to offer is shown as an empty selector and zero amounts, not as a price left over from
// elsewhere.
TEST_F(QuickDeskFlow, OfflineWithoutCachedPricesTheCardsStayDisabledAtZero)
{
    addPrice("p1", "Math");
    signInToCentre(centre);
    setOnline(false);
    fake.goAway();
    openDesk();

    EXPECT_EQ(find<QComboBox>("priceSelector")->count(), 0);
    EXPECT_TRUE(labelText("activePricingBadge").isEmpty());
    EXPECT_TRUE(labelText("monthlyPriceChip").isEmpty());
    for (QuickActionCard *card : { monthlyCard(), sessionCard() }) {
        EXPECT_EQ(card->amountText(), QStringLiteral("0.0 ج.م"));
        EXPECT_EQ(card->mode(), QuickActionCard::Mode::disabled);
    }
}

TEST_F(QuickDeskFlow, PushedOverAPageItsBackButtonReturnsThere)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    signInToCentre(centre);
    // openDesk is not used here, so the test sizes the window itself.
    resize(1400, 900);
    // A push keeps "/" underneath, which is what makes the back button visible. It is started
    // without being awaited, so the test goes on while the page is open, and waitUntilLoaded does
    // the waiting.
    Async::start(router->push(route, QVariantMap { { "subjectName", "Math" }, { "studentId", "s1" } }));
    waitUntilLoaded();
    ASSERT_NE(desk(), nullptr);
    EXPECT_EQ(desk()->selectedStudent()->name, "Ali");
    auto *back = find<QToolButton>("backButton");
    ASSERT_TRUE(back->isVisible());
    click(back);
    drive([this] { return router->location() == QStringLiteral("/"); });
    // The location alone would also be "/" after a fresh navigation; that nothing can be popped
    // any more shows that no page is left stacked on top.
    EXPECT_FALSE(router->canPop());
}

// The edges are the two hours that a plain subtraction of 12 gets wrong: 00:05 reads 12:05 AM and
// 12:00 reads 12:00 PM. Otherwise 20:23 becomes 08:23, with the hour padded to two digits.
TEST(QuickDeskLogTimes, ReadOnATwelveHourClockWithTheMarkersOfTheLanguageShown)
{
    const struct
    {
        const char *language;
        QTime time;
        const char *text;
    } cases[] = {
        { "en", QTime(0, 5), "12:05 AM" },
        { "en", QTime(9, 30), "09:30 AM" },
        { "en", QTime(12, 0), "12:00 PM" },
        { "en", QTime(23, 59), "11:59 PM" },
        { "ar", QTime(0, 5), "12:05 ص" },
        { "ar", QTime(20, 23), "08:23 م" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        EXPECT_EQ(TodayLogPanel::timeText(QDateTime(QDate(2026, 1, 15), c.time)), QString::fromUtf8(c.text));
    }
    // The locale is shared by the whole process, so Arabic is put back for the tests that follow.
    // Failed EXPECTs do not leave the function, so this line is still reached after them.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}

// The day log's times, on the desk itself, in each language.
TEST_F(QuickDeskFlow, TheLogsTimesReadInTheLanguageShown)
{
    // Puts Arabic back when the scope ends, also when the test leaves early, so later tests do not
    // find English texts.
    const struct ArabicAfterwards
    {
        ~ArabicAfterwards() { AppStrings::setCurrentLocale(QLocale(QLocale::Arabic)); }
    } restore;
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    const QString evening = addBackendPayment("s1", 80, today(20, 23));
    signInToCentre(centre);
    for (const auto &[language, text] : { std::pair { "ar", "08:23 م" }, std::pair { "en", "08:23 PM" } }) {
        SCOPED_TRACE(language);
        // Set before the desk is left and opened again, so that the log entries are built with the
        // texts of this language.
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(language)));
        router->go(QStringLiteral("/"));
        settle();
        openDesk();
        EXPECT_EQ(requiredChild<QLabel>(find<QFrame>("logEntry_" + evening), "logEntryTime")->text(),
            QString::fromUtf8(text));
    }
}

// The fee's send leaves and is lost before the backend does anything, and the invoice holds a
// payment of the same amount that another desk booked: the desk never takes it for its own fee. It
// says so, lists the fee among those awaiting the user's say, and sends it or drops it when told.
TEST_F(QuickDeskFlow, AFeeThatMayBeAnotherDesksWaitsForTheUsersSayAndIsSentOrDropped)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Omar");
    signInToCentre(centre);
    openDesk();
    auto *panel = find<QFrame>("awaitingPaymentsPanel");
    EXPECT_FALSE(panel->isVisible()) << "nothing waits yet";

    // paymentsAfter counts the whole table across both rows. The first row adds the other desk's
    // payment and the sent fee, which makes 2; the second adds another desk's payment but drops
    // its own fee, which makes 3.
    const struct
    {
        const char *name;
        QString studentId, student;
        bool send;
        int paymentsAfter;
        QString told;
    } cases[] = {
        { "the user sends it", "s1", "Ali", true, 2,
            QStringLiteral("تم إرسال الدفعة وتسجيلها على الفاتورة") },
        { "the user drops it", "s2", "Omar", false, 3, QStringLiteral("تم حذف الدفعة من هذا الجهاز") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pickStudent(c.student);
        // The other desk's payment of the same fee for the same student.
        const QString otherDesks = addBackendPayment(c.studentId, 400, Clock::instance().now());
        // The failing route stays in place until the sync has stopped, so no attempt of that run
        // gets through. It is then cleared, because the send that the user confirms later has to
        // succeed.
        fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0);
        tap(monthlyCard());
        drive([this] { return !sync->isRunning(); });
        fake.clearRouteRules();

        EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("لم يصل رد الخادم على دفعة ") + c.student
            + QStringLiteral("، وعلى فاتورته دفعة بنفس المبلغ قد تكون من مكتب آخر: "
                             "راجعها في «دفعات بانتظار قرارك»")));
        drive([&] { return panel->isVisible(); });
        const QStringList waiting = awaitingIds(panel);
        ASSERT_EQ(waiting.size(), 1);
        // The waiting fee has an id of its own. That keeps it apart from the other desk's payment
        // of the same amount, and the later checks look for this id in the table and in the log.
        const QString fee = waiting.first();
        EXPECT_NE(fee, otherDesks);
        EXPECT_FALSE(fake.table("invoice_payments").find("id", fee))
            << "nothing sent while the user has not said";
        auto *entry = find<QFrame>("awaitingEntry_" + fee);
        EXPECT_EQ(requiredChild<QLabel>(entry, "awaitingName")->text(), c.student);
        EXPECT_EQ(requiredChild<QLabel>(entry, "awaitingAmount")->text(), QStringLiteral("400.0 ج.م"));

        EXPECT_FALSE(logIds(find<QWidget>("todayLogPanel")).contains(fee))
            << "a fee waiting for the user's say is no money taken yet";

        if (c.send) {
            click(requiredChild<QWidget>(entry, "sendAwaitingButton"));
            // The user is told what sending may do before anything is sent.
            const QString question = find<QLabel>("sendQuestion")->text();
            EXPECT_TRUE(question.contains(c.student)) << question.toStdString();
            EXPECT_TRUE(question.contains(QStringLiteral("400.0 ج.م"))) << question.toStdString();
            // The word means "twice": the question must warn that sending could put the same fee
            // on the invoice two times.
            EXPECT_TRUE(question.contains(QStringLiteral("مرتين"))) << question.toStdString();
            EXPECT_FALSE(fake.table("invoice_payments").find("id", fee)) << "not before the user confirms";
            click("confirmSendButton");
        } else {
            click(requiredChild<QWidget>(entry, "dropAwaitingButton"));
            click("confirmDropButton");
        }
        // The entry goes as soon as the send begins; the message comes once it has ended.
        drive([&] { return !panel->isVisible() && snackBarsShown().contains(c.told); });
        waitUntilLoaded();
        EXPECT_TRUE(snackBarsShown().contains(c.told));
        EXPECT_EQ(fake.table("invoice_payments").count(), c.paymentsAfter);
        // Told by the fee's own id and not just by the count: sent, it is in the table and in the
        // day's log; dropped, it is in neither.
        EXPECT_EQ(bool(fake.table("invoice_payments").find("id", fee)), c.send);
        EXPECT_EQ(logIds(find<QWidget>("todayLogPanel")).contains(fee), c.send);
    }
}

// A coordinator takes fees at the desk and no more: the centre's day total and the day's log of
// everyone's payments (with their undo) are the managers' and the accountant's.
TEST_F(QuickDeskFlow, ARoleThatOnlyTakesFeesSeesNoneOfTheCentresTakings)
{
    addPrice("p1", "Math");
    addStudent("s1", "Ali");
    addStudent("s2", "Sara");
    addBackendPayment("s1", 150, today(9, 30), QStringLiteral("حصة مباشر: Math"));
    QString role;
    // The procedure captures role by reference, so changing the variable changes the next answer.
    // The provider learns of it only through refresh(), which is why each change below is followed
    // by one.
    fake.registerProcedure("get_my_role", [&role](const FakeCall &) { return FakeReply(QJsonValue(role)); });
    signInToCentre(centre);
    const struct
    {
        const char *role;
        bool seesTakings;
    } cases[] = { { "coordinator", false }, { "accountant", true }, { "center_admin", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.role);
        role = QString::fromLatin1(c.role);
        await(centerProvider().refresh());
        // Stops the test if the new role has not arrived; otherwise the desk would be checked
        // under the role of the row before.
        ASSERT_EQ(centerProvider().role(), role);
        router->go(QStringLiteral("/"));
        settle();
        openDesk();
        EXPECT_EQ(shown("todayTotalPill") != nullptr, c.seesTakings);
        EXPECT_EQ(shown("todayLogPanel") != nullptr, c.seesTakings);
        if (c.seesTakings)
            EXPECT_EQ(labelText("todayTotal"), QStringLiteral("إجمالي تحصيلات اليوم: 150.0 ج.م"));
    }

    // The loop ends as center_admin, so the coordinator's role is set again before a fee is taken.
    role = QStringLiteral("coordinator");
    await(centerProvider().refresh());
    router->go(QStringLiteral("/"));
    settle();
    openDesk();
    pickStudent("Sara");
    tap(sessionCard());
    // The loop took no fee, and the 150 was put straight into the backend, so this tap accounts
    // for the single call.
    ASSERT_EQ(invoices.addCalls.size(), 1) << "the fee is taken";
    EXPECT_TRUE(snackBarsShown().contains(QStringLiteral("تم تسجيل مبلغ 50.0 ج.م للطالب (Sara) بنجاح")));
    // Checked again after the booking, since taking a fee must not bring up the log for a role
    // that may not see it.
    EXPECT_EQ(shown("todayLogPanel"), nullptr);
}
