/*
 * Drives the payment form's bloc with submit events and checks the steps it passes through, the
 * notice it gives and what reaches the backend or the offline queue. The constructor connects both
 * signals before any event is sent, so steps and notices hold the trace that the tests compare.
 * The first two tests await resolveCentre before submitting; the last leaves that out, and its
 * payment fails. submit adds the event and waits for saving to end.
 */
#include "features/payments/bloc/record_payment_bloc.h"

#include <QTest>

#include "core/l10n/app_strings.h"
#include "core/providers/center_provider.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/payments_fixture.h"
#include "support/real_time_limit.h"

namespace {

// The record-payment form's state holder over the real repository, the backend's invoice
// procedures on the fake backend and a temporary database, signed in to centre "c1"; its steps and
// notices are recorded.
class RecordPaymentBlocTest : public PaymentsDataTest
{
protected:
    RecordPaymentBlocTest()
    {
        // The form's texts in the program's first language.
        AppStrings::setCurrentLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
        TestEnvironment::setOnline(true);
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { steps.append(bloc.state().step); });
        QObject::connect(
            &bloc, &RecordPaymentBloc::notice, [this](RecordPaymentNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
    }

    // The locale is held outside the fixture, so it is put back for the tests that follow.
    ~RecordPaymentBlocTest() override { AppStrings::setCurrentLocale(previousLocale); }

    void resolveCentre() { await(center.initialize()); }

    static Student mona()
    {
        Student student;
        student.id = "s1";
        student.name = "منى";
        return student;
    }
    static QList<PaymentItem> itemsOf(QList<double> amounts)
    {
        QList<PaymentItem> items;
        for (double amount : amounts) {
            PaymentItem item = PaymentItem::empty();
            item.amount = amount;
            items.append(item);
        }
        return items;
    }

    // Sends the payment and waits until the holder is no longer saving.
    void submit(std::optional<Student> student, QList<double> amounts)
    {
        bloc.add(SubmitPayment { std::move(student), itemsOf(std::move(amounts)), "cash", "دفعة يناير" });
        // The wait ends at once unless add has moved the state to saving before it returns. A
        // refused form never saves, so its notice has to be given within add. A timeout here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isSaving(); }, RealTimeLimit::of(5000)));
    }

    struct Notice
    {
        RecordPaymentNotice kind;
        QString message;
    };

    // Initialised before the constructor body runs, so it holds the locale as it was before the
    // switch to Arabic.
    const QLocale previousLocale = AppStrings::currentLocale();
    CenterProvider center;
    PaymentRepository payments { NetworkMonitor::instance() };
    RecordPaymentBloc bloc { payments, center };
    QList<RecordPaymentStep> steps;
    QList<Notice> notices;
};

using enum RecordPaymentStep;

} // namespace

TEST_F(RecordPaymentBlocTest, RefusesAPaymentWithoutAStudentOrMoneyAndSendsNothing)
{
    resolveCentre();
    const struct
    {
        const char *name;
        std::optional<Student> student;
        QList<double> amounts;
        Notice told;
    } cases[] = {
        { "no student", std::nullopt, { 100 },
            { RecordPaymentNotice::chooseStudent, "الرجاء اختيار الطالب" } },
        { "nothing to pay", mona(), { 0 }, { RecordPaymentNotice::invalidAmount, "يرجى إدخال مبلغ صالح" } },
        { "an item that takes money off", mona(), { 300, -50 },
            { RecordPaymentNotice::invalidAmount, "يرجى إدخال مبلغ صالح" } },
    };
    // 300 and -50 still sum to 250, so the third case shows that one negative item is enough for a
    // refusal.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        submit(c.student, c.amounts);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_EQ(notices[0].message, c.told.message);
    }
    EXPECT_TRUE(steps.isEmpty()) << "the form never left editing";
    EXPECT_TRUE(invoices.addCalls.isEmpty());
}

TEST_F(RecordPaymentBlocTest, RecordsOnlineOfflineOrTellsTheRefusal)
{
    resolveCentre();
    const struct
    {
        const char *name;
        bool online;
        bool refused;
        Notice told;
        RecordPaymentStep endsAt;
        // Counted over the whole run, not per case: the offline case comes last, so its one queued
        // payment does not disturb the zeros before it.
        int queuedAfter;
    } cases[] = {
        { "online", true, false, { RecordPaymentNotice::recorded, "تم تسجيل الدفعة بنجاح (450.00 ج)" },
            recorded, 0 },
        { "refused", true, true, { RecordPaymentNotice::failed, "خطأ: " }, editing, 0 },
        { "offline", false, false, { RecordPaymentNotice::recorded, "تم تسجيل الدفعة بنجاح (450.00 ج)" },
            recorded, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        notices.clear();
        TestEnvironment::setOnline(c.online);
        if (c.refused)
            fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 403,
                QJsonObject { { "message", "closed month" } }, 1);
        submit(mona(), { 400, 50 });
        // Exactly two changes: saving, then recorded, or back to editing after a refusal. The
        // offline case ends in recorded too, as a queued payment counts as a success.
        EXPECT_EQ(steps, (QList<RecordPaymentStep> { saving, c.endsAt }));
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        // Only the start is compared because a refusal adds its reason after the prefix, while 400
        // + 50 gives the 450.00 of both successes.
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        if (c.refused)
            EXPECT_TRUE(notices[0].message.endsWith("ليست لديك صلاحية لهذا الإجراء."))
                << qPrintable(notices[0].message);
        EXPECT_EQ(queued().size(), c.queuedAfter);
    }
    EXPECT_EQ(fake.table("invoice_payments").count(), 1) << "only the online payment reached the backend";
}

TEST_F(RecordPaymentBlocTest, WithoutACentreNothingIsSentAndTheFailureIsTold)
{
    // The centre provider has not been initialised, so there is no current centre to book on; the
    // fixture's sign-in alone does not supply one.
    submit(mona(), { 100 });
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].kind, RecordPaymentNotice::failed);
    EXPECT_EQ(notices[0].message, "خطأ: خطأ: لم يتم تحديد المركز الحالي");
    EXPECT_EQ(bloc.state().step, editing);
    EXPECT_TRUE(invoices.addCalls.isEmpty());
}
