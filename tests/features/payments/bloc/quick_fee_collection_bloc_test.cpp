/*
 * Runs the fee desk's bloc end to end: an event goes in, the repositories talk to the fake backend
 * or queue work locally, and the test reads back state, notices and picker requests. For a
 * booking, openDesk comes first, then a chosen student, then the record event, because a fee needs
 * both a price and a student. The later tests hold the day's total to one rule: a fee counts once,
 * whether it came from the backend, a sync pull or the unsent queue, and one awaiting the user's
 * decision does not count.
 */
#include "features/payments/bloc/quick_fee_collection_bloc.h"
#include "features/payments/bloc/quick_fee_rules.h"

#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/offline/center_cache_keys.h"
#include "core/providers/center_provider.h"
#include "core/sync/sync_pull.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/data/payments_local_source.h"
#include "features/payments/data/payments_sync.h"
#include "features/payments/payments_fixture.h"
#include "features/settings/data/settings_repository.h"
#include "features/students/data/students_repository.h"
#include "platform/key_value_store.h"
#include "support/fake_students_roster.h"
#include "support/real_time_limit.h"

namespace {

// The fee desk's state holder over the real repositories on the fake backend (course prices,
// the students roster, the invoice procedures) and a temporary database, online, signed in to
// centre "c1" on 15 January 2026. "Math" is the one valid price (50 a session, 8 a month); its
// notices and the picker it asks for are recorded.
class QuickFeeCollectionBlocTest : public PaymentsDataTest
{
protected:
    QuickFeeCollectionBlocTest()
    {
        // The locale is shared by the whole process and the notices are compared in Arabic.
        // previousLocale has a member initialiser, so it was read before this line, and the
        // destructor puts it back for later tests.
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
        TestEnvironment::setOnline(true);
        fake.table("course_prices_view")
            .insert(QJsonObject { { "id", "p1" }, { "center_id", centerId }, { "subject_name", "Math" },
                { "is_active", true }, { "session_price", 50 }, { "sessions_per_month", 8 },
                { "grade_level", "الصف الأول" } });
        FakeStudentsRoster::registerProcedure(fake, rosterCalls);
        FakeStudentsRoster::addStudent(fake, "s1", "Ali", centerId);
        FakeStudentsRoster::addStudent(fake, "s2", "Mona", centerId);
        // The same as a month at the Math price, 8 sessions at 50. This is what a monthly fee
        // comes to when no amount is typed.
        invoices.total = 400;
        // Items are looked up when an invoice is answered, so a test can fill itemsByStudent after
        // this runs. A student without an entry gets an empty array.
        invoices.shapeAnswer = [this](QJsonObject &answer, const QString &studentId) {
            answer.insert("items", itemsByStudent.value(studentId));
        };
        // The centre's owner, who sees the day's takings.
        fake.registerProcedure("get_my_role", [](const FakeCall &) { return FakeReply("owner"); });
        // A provider has no centre id until it is initialised, and a desk without one reads
        // nothing, so this must finish before openDesk().
        await(center.initialize());
    }

    ~QuickFeeCollectionBlocTest() override { AppStrings::setCurrentLocale(previousLocale); }

    // A holder for the desk opened for `setup`, loaded.
    std::unique_ptr<QuickFeeCollectionBloc> openDesk(QuickDeskSetup setup = {})
    {
        auto bloc = std::make_unique<QuickFeeCollectionBloc>(
            payments, settings, students, center, std::move(setup));
        // Connected before the load event, so nothing the load emits is missed. The lambdas write
        // to the fixture's lists; the desk belongs to the test's body and is gone before they are.
        QObject::connect(bloc.get(), &QuickFeeCollectionBloc::notice,
            [this](const QString &message, QuickDeskNoticeKind kind) {
                notices.append({ message, kind });
            });
        QObject::connect(bloc.get(), &QuickFeeCollectionBloc::pickerWanted,
            [this](const std::optional<QString> &grade, const QSet<QString> &paid) {
                pickers.append({ grade, paid });
            });
        bloc->add(LoadQuickDesk {});
        waitFor([&] { return !bloc->state().isLoading; });
        return bloc;
    }

    void waitFor(const std::function<bool()> &done)
    {
        // The condition can hold while answers are still under way, so those are waited for and
        // their events handled before the caller looks. A failed assertion returns from this
        // helper only.
        ASSERT_TRUE(QTest::qWaitFor(done, RealTimeLimit::of(5000)));
        ASSERT_TRUE(FakeBackendClient::waitForAnswers());
        QCoreApplication::processEvents();
    }

    static Student student(const QString &id, const QString &name)
    {
        Student picked;
        picked.id = id;
        picked.name = name;
        return picked;
    }

    // Chooses the student as the picker returns it and waits for their invoice.
    void choose(QuickFeeCollectionBloc &bloc, const QString &id, const QString &name)
    {
        bloc.add(ChooseQuickStudent { student(id, name) });
        waitFor([&] { return bloc.state().studentInvoice.has_value(); });
    }

    void record(QuickFeeCollectionBloc &bloc, PaymentItemType type)
    {
        // Emptied first so that notices[0] belongs to this booking.
        notices.clear();
        bloc.add(RecordQuickPayment { type });
        // A booking turned down with a warning may pass this at once; one that saves must have
        // raised isSaving by the time add() returns, or the wait would end too early.
        waitFor([&] { return !bloc.state().isSaving; });
    }

    struct Notice
    {
        QString message;
        QuickDeskNoticeKind kind;
        bool operator==(const Notice &) const = default;
    };
    struct Picker
    {
        std::optional<QString> gradeLevel;
        QSet<QString> paidStudentIds;
    };

    const QLocale previousLocale = AppStrings::currentLocale();
    QList<QJsonObject> rosterCalls;
    QHash<QString, QJsonArray> itemsByStudent;
    CenterProvider center;
    PaymentRepository payments { NetworkMonitor::instance() };
    SettingsRepository settings { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    QList<Notice> notices;
    QList<Picker> pickers;
};

} // namespace

TEST_F(QuickFeeCollectionBlocTest, LoadsThePricesTheNamedStudentWithTheirInvoiceAndTodaysLog)
{
    // The card shows this item's 250 as it stands: neither the 400 of the price nor 250 halved
    // again by the factor.
    itemsByStudent["s2"] = QJsonArray { QJsonObject {
        { "course_name", "Math" }, { "amount", 250 }, { "proration_factor", 0.5 } } };
    addBackendPayment("s1", 120, at(2026, 1, 15, 9));
    addBackendPayment("s1", 80, at(2026, 1, 14, 9));

    // The setup gives only an id, so the name checked below has to come from the roster.
    const auto bloc = openDesk({ .studentId = "s2" });
    const QuickFeeCollectionState &state = bloc->state();
    EXPECT_FALSE(state.errorMessage);
    ASSERT_TRUE(state.selectedPrice) << "the one valid price is preselected";
    EXPECT_EQ(state.selectedPrice->subjectName, "Math");
    ASSERT_TRUE(state.selectedStudent);
    EXPECT_EQ(state.selectedStudent->name, "Mona");
    ASSERT_TRUE(state.studentInvoice);
    EXPECT_EQ(QuickFeeRules::monthlyCardAmount(state.selectedPrice, state.studentInvoice), 250);
    EXPECT_TRUE(QuickFeeRules::isProRated(state.selectedPrice, state.studentInvoice));
    ASSERT_EQ(state.todayPayments.size(), 1) << "yesterday's payment is not today's";
    EXPECT_EQ(bloc->todayTotal(), 120);

    // A desk without a centre says so and reads nothing.
    CenterProvider noCentre;
    // Not initialised, so it has no centre id.
    ASSERT_FALSE(noCentre.centerId());
    QuickFeeCollectionBloc lost(payments, settings, students, noCentre);
    lost.add(LoadQuickDesk {});
    waitFor([&] { return !lost.state().isLoading; });
    EXPECT_EQ(lost.state().errorMessage, QuickFeeCollectionBloc::noCentreMessage);
    EXPECT_TRUE(lost.state().coursePrices.isEmpty());
}

TEST_F(QuickFeeCollectionBlocTest, ARecordIsToldAsItEndedAndOnlyASuccessClearsTheStudentAndTheFields)
{
    // The cases share one desk and build on each other: the log goes from 1 to 1 to 2, as the
    // refused fee adds nothing. An empty `typed` books the default 400.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QString typed;
        QuickDeskNoticeKind told;
        QString startsWith;
        bool studentCleared;
        int logged; // payments in today's log after it
    } cases[] = {
        { "accepted", [] {}, "150", QuickDeskNoticeKind::success,
            "تم تسجيل مبلغ 150.0 ج.م للطالب (Ali) بنجاح", true, 1 },
        { "refused",
            [this] {
                fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 400,
                    QJsonObject { { "code", "P0001" }, { "message", "Invoice is closed" } }, 1);
            },
            "", QuickDeskNoticeKind::failure, "خطأ في حفظ المعاملة: ", false, 1 },
        { "offline", [] { TestEnvironment::setOnline(false); }, "", QuickDeskNoticeKind::success,
            "تم تسجيل مبلغ 400.0 ج.م للطالب (Ali) بنجاح", true, 2 },
    };
    const auto bloc = openDesk();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        choose(*bloc, "s1", "Ali");
        bloc->add(EditQuickAmount { c.typed });
        bloc->add(EditQuickNote { "دفع جزئي" });
        // Runs after the student is chosen, so the invoice is read while online and the failure or
        // the cut connection meets the booking.
        c.arrange();
        record(*bloc, PaymentItemType::monthlySubscription);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told);
        EXPECT_TRUE(notices[0].message.startsWith(c.startsWith)) << qPrintable(notices[0].message);
        EXPECT_EQ(!bloc->state().selectedStudent, c.studentCleared);
        // An amount that was not typed is empty even when the record is refused, hence the second
        // condition; the note is typed in each case and shows whether a refusal keeps the input.
        EXPECT_EQ(bloc->state().amountText.isEmpty(), c.studentCleared || c.typed.isEmpty());
        EXPECT_EQ(bloc->state().noteText.isEmpty(), c.studentCleared);
        EXPECT_TRUE(bloc->state().selectedPrice) << "the price stays";
        EXPECT_EQ(bloc->state().todayPayments.size(), c.logged);
        TestEnvironment::setOnline(true);
    }
    ASSERT_EQ(invoices.addCalls.size(), 1)
        << "the refused record was not booked, the offline one not yet sent";
    EXPECT_EQ(invoices.addCalls[0].value("p_amount").toDouble(), 150);
    // The typed note is joined to the item's label and subject with " - ".
    EXPECT_EQ(
        invoices.addCalls[0].value("p_notes").toString(), QStringLiteral("اشتراك شهر: Math - دفع جزئي"));
    EXPECT_EQ(sync->queue().operations().size(), 1) << "the offline record waits in the queue";
}

TEST_F(QuickFeeCollectionBlocTest, NothingIsBookedWithoutAStudentOrForNoMoney)
{
    const auto bloc = openDesk();
    const QString chooseFirst = QStringLiteral("الرجاء اختيار المادة والطالب أولاً");
    // The case without a student comes first because a warning keeps the student, once chosen. A
    // typed 0 is not the same as an empty field: empty falls back to the default amount, 0 is
    // refused.
    const struct
    {
        const char *name;
        bool withStudent;
        QString typed;
        QString told;
    } cases[] = {
        { "no student", false, "", chooseFirst },
        { "zero typed", true, "0", AppStrings::of().enterValidAmount() },
        { "below zero typed", true, "-5", AppStrings::of().enterValidAmount() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withStudent)
            choose(*bloc, "s1", "Ali");
        bloc->add(EditQuickAmount { c.typed });
        record(*bloc, PaymentItemType::session);
        EXPECT_EQ(notices, (QList<Notice> { { c.told, QuickDeskNoticeKind::warning } }));
        EXPECT_EQ(bloc->state().amountText, c.typed) << "the typed amount stays for a correction";
    }
    // Neither sent nor queued: a fee refused here must not turn up at a later sync.
    EXPECT_TRUE(invoices.addCalls.isEmpty());
    EXPECT_TRUE(sync->queue().operations().isEmpty());
}

TEST_F(QuickFeeCollectionBlocTest, AnInvoiceThatAnswersAfterAnotherStudentWasChosenIsDropped)
{
    // Different amounts show whose invoice is on the card: 111 is Ali's and 222 Mona's.
    itemsByStudent["s1"] = QJsonArray { QJsonObject { { "course_name", "Math" }, { "amount", 111 } } };
    itemsByStudent["s2"] = QJsonArray { QJsonObject { { "course_name", "Math" }, { "amount", 222 } } };
    const auto bloc = openDesk();
    const std::shared_ptr<FakeGate> first
        = fake.holdRoute("POST", "/rest/v1/rpc/get_or_create_student_invoice", 1);
    bloc->add(ChooseQuickStudent { student("s1", "Ali") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->waiting() == 1; }, RealTimeLimit::of(5000)));
    // Mona's answer comes while Ali's is still held.
    bloc->add(ChooseQuickStudent { student("s2", "Mona") });
    // Not waitFor(), which goes on to wait for the backend's answers while Ali's is still held.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bloc->state().studentInvoice.has_value(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(
        QuickFeeRules::monthlyCardAmount(bloc->state().selectedPrice, bloc->state().studentInvoice), 222);
    first->release();
    waitFor([&] { return first->waiting() == 0; });
    // A dropped answer gives no sign to wait for. The gate being empty says only that the request
    // was let go, so this leaves time for a wrong update to show.
    QTest::qWait(50);
    EXPECT_EQ(
        QuickFeeRules::monthlyCardAmount(bloc->state().selectedPrice, bloc->state().studentInvoice), 222)
        << "Ali's invoice came last and was dropped";
}

TEST_F(QuickFeeCollectionBlocTest, ThePickerIsAskedForWithTheGradeAndWhoPaidAndAnUndoReloads)
{
    const QString paidToday = addBackendPayment("s1", 100, at(2026, 1, 15, 9));
    const auto bloc = openDesk();
    bloc->add(OpenQuickStudentPicker {});
    waitFor([&] { return pickers.size() == 1; });
    // The grade is that of the preselected price, and the paid ids come from the day's payments.
    EXPECT_EQ(pickers[0].gradeLevel, QStringLiteral("الصف الأول"));
    EXPECT_EQ(pickers[0].paidStudentIds, QSet<QString> { "s1" });

    ASSERT_EQ(bloc->state().todayPayments.size(), 1);
    // The rule is spent on the first undo, so the second one, with the same id, goes through.
    fake.failRoute("POST", "/rest/v1/rpc/undo_payment_from_invoice", 400,
        QJsonObject { { "code", "P0002" }, { "message", "Payment not found" } }, 1);
    bloc->add(UndoQuickPayment { paidToday });
    waitFor([&] { return notices.size() == 1; });
    EXPECT_EQ(notices[0].kind, QuickDeskNoticeKind::failure);
    EXPECT_TRUE(notices[0].message.startsWith(QStringLiteral("حدث خطأ أثناء التراجع: ")));
    EXPECT_EQ(bloc->state().todayPayments.size(), 1);

    bloc->add(UndoQuickPayment { paidToday });
    // The undo loads the desk again, so the notice alone is too early to look at the list.
    waitFor([&] { return notices.size() == 2 && !bloc->state().isLoading; });
    EXPECT_EQ(notices[1], (Notice { "تم التراجع عن الدفع بنجاح", QuickDeskNoticeKind::success }));
    EXPECT_TRUE(bloc->state().todayPayments.isEmpty()) << "the desk loaded again without it";
}

// Each fee counts once in the day's takings: one whose booking reply was lost on a backend that
// keeps no payment id is found on the invoice (not offered to be sent again), and the fees taken
// while offline count on this desk, also once the payments' cache was emptied (a sign-out or a
// switch of centre empties it; the unsent payments stay in the local database).
TEST_F(QuickFeeCollectionBlocTest, TodaysTakingsCountEachFeeOnceOnlineAndOffline)
{
    invoices.takesPaymentId = false;
    // The payment is booked and only the reply is lost. The rule picks the call without
    // p_payment_id, the form a backend that keeps no payment id takes, and holds for one call.
    fake.failAfterWorkWhere(
        [](const FakeRequest &request) {
            return request.path == QLatin1String("/rest/v1/rpc/add_payment_to_invoice")
                && !request.json().toObject().contains("p_payment_id");
        },
        0, 1);
    const auto bloc = openDesk();
    choose(*bloc, "s1", "Ali");
    bloc->add(EditQuickAmount { "150" });
    record(*bloc, PaymentItemType::monthlySubscription);

    // One row, so the lost reply did not lead to a second booking.
    ASSERT_EQ(fake.table("invoice_payments").count(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, QuickDeskNoticeKind::success) << qPrintable(notices[0].message);
    EXPECT_TRUE(bloc->state().awaitingDecision.isEmpty()) << "a booked fee is not offered to be sent again";
    EXPECT_EQ(bloc->state().todayPayments.size(), 1);
    EXPECT_EQ(bloc->todayTotal(), 150);
    const auto reopened = openDesk();
    EXPECT_EQ(reopened->state().todayPayments.size(), 1) << "the backend's row, once";
    EXPECT_EQ(reopened->todayTotal(), 150);

    TestEnvironment::setOnline(false);
    for (const char *typed : { "100", "250" }) {
        bloc->add(ChooseQuickStudent { student("s2", "Mona") });
        // The wait is for the selection alone; choose() would also need an invoice, which cannot
        // be fetched offline.
        waitFor([&] { return bloc->state().selectedStudent.has_value(); });
        bloc->add(EditQuickAmount { typed });
        notices.clear();
        bloc->add(RecordQuickPayment { PaymentItemType::monthlySubscription });
        waitFor([&] { return !notices.isEmpty() && !bloc->state().isSaving; });
        EXPECT_EQ(notices[0].kind, QuickDeskNoticeKind::success) << qPrintable(notices[0].message);
    }
    // 150 booked online plus 100 and 250 taken offline.
    EXPECT_EQ(bloc->todayTotal(), 500);
    PaymentsLocalSource().savePayments({});
    const auto offlineDesk = openDesk();
    EXPECT_EQ(offlineDesk->todayTotal(), 500) << "every fee of the day this machine holds, once";
    TestEnvironment::setOnline(true);
}

// The desk's cache is emptied (as a new sign-in empties it) after the sync pulled the day's
// payments, and the backend is out of reach: the day's takings are every payment of the day this
// machine holds, those the sync pulled and those not sent yet, each once.
TEST_F(QuickFeeCollectionBlocTest, OfflineWithItsCacheEmptiedTheDeskCountsThePulledAndUnsentPaymentsOnce)
{
    // The fee booked here below is kept by the backend under an id of its own.
    invoices.takesPaymentId = false;
    // An hour ago falls on the same day and counts; the 75 of the day before does not.
    addBackendPayment("s2", 200, Clock::instance().now().addSecs(-3600));
    addBackendPayment("s2", 75, Clock::instance().now().addDays(-1));
    const auto bloc = openDesk();
    choose(*bloc, "s1", "Ali");
    bloc->add(EditQuickAmount { "150" });
    record(*bloc, PaymentItemType::monthlySubscription);
    ASSERT_EQ(fake.table("invoice_payments").count(), 3);
    clock->advance(60'000);
    // The pull has to run before the cache is emptied and the connection cut: it brings in the
    // backend's rows, which the offline desk then counts from what this machine holds.
    ASSERT_TRUE(await(PaymentsSync::pull(*sync, centerId)));
    CenterCacheKeys::removeAll(KeyValueStore::instance());

    TestEnvironment::setOnline(false);
    bloc->add(ChooseQuickStudent { student("s2", "Mona") });
    waitFor([&] { return bloc->state().selectedStudent.has_value(); });
    bloc->add(EditQuickAmount { "100" });
    notices.clear();
    bloc->add(RecordQuickPayment { PaymentItemType::monthlySubscription });
    waitFor([&] { return !notices.isEmpty() && !bloc->state().isSaving; });
    const auto offlineDesk = openDesk();

    // Sorted because the list's order is not under test. The 150 is known here and at the backend
    // under different ids; were the two not matched, it would appear twice and the total would be
    // 600.
    QList<double> amounts;
    for (const Payment &payment : offlineDesk->state().todayPayments)
        amounts.append(QuickFeeRules::shownAmount(payment));
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (QList<double> { 100, 150, 200 })) << "yesterday's left out, each of today's once";
    EXPECT_EQ(offlineDesk->todayTotal(), 450);
    TestEnvironment::setOnline(true);
}

// Other desks take fees while this one shows the day: the refresh button, and a sync run that
// brought their payments, put the day's total at the backend's at once, not when the list kept
// from the desk's last read has grown old.
TEST_F(QuickFeeCollectionBlocTest, TheDaysTotalFollowsOtherDesksOnTheRefreshAndAfterASyncRun)
{
    // syncAll() needs both to fetch other desks' payments: the payments table made known to the
    // sync and a stage that pulls.
    PaymentsSync::registerWith(sync->tables());
    sync->addStage(std::make_shared<SyncPull>());
    addBackendPayment("s1", 120, Clock::instance().now().addSecs(-600));
    const auto bloc = openDesk();
    ASSERT_EQ(bloc->todayTotal(), 120);

    addBackendPayment("s2", 80, Clock::instance().now().addSecs(-60));
    bloc->add(LoadQuickDesk { .readsAgain = true });
    waitFor([&] { return bloc->todayTotal() == 200; });

    addBackendPayment("s2", 50, Clock::instance().now());
    // No event is sent to the desk: 200 + 50 = 250 must come from its noticing the finished run.
    await(sync->syncAll());
    waitFor([&] { return bloc->todayTotal() == 250; });
    EXPECT_EQ(bloc->state().todayPayments.size(), 3);
}

// A fee held for the user's say is shown apart, named, and is not money taken until it is sent.
TEST_F(QuickFeeCollectionBlocTest, AFeeHeldForTheUsersSayIsListedApartAndNotCounted)
{
    // Another program's payment of the same fee stands on the invoice; this desk's send is lost.
    addBackendPayment("s1", 400, Clock::instance().now());
    const auto bloc = openDesk();
    choose(*bloc, "s1", "Ali");
    // Given no count, the rule stays in force for repeated sends too, until clearRouteRules().
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 0);
    record(*bloc, PaymentItemType::monthlySubscription);
    fake.clearRouteRules();

    ASSERT_EQ(bloc->state().awaitingDecision.size(), 1);
    const Payment held = bloc->state().awaitingDecision.first();
    EXPECT_EQ(held.studentName, "Ali");
    EXPECT_EQ(QuickFeeRules::shownAmount(held), 400);
    EXPECT_FALSE(idsOf(bloc->state().todayPayments).contains(held.id));
    // Counting the held fee too would give 800.
    EXPECT_EQ(bloc->todayTotal(), 400) << "the other payment only";
}
