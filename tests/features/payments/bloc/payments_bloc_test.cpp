/*
 * Checks how PaymentsBloc turns stored payments and expenses into month totals, a six-month
 * revenue chart, a filtered list and the outcome of recording money. Tests write rows through
 * their own local-source objects; the bloc's repositories read the same storage, so each seeding
 * is followed by a load. Events go through addAndSettle, which waits for a state that differs from
 * the one before and is no longer loading. Recording is checked on both sides: in the state shown
 * and in the cache or the sync queue. The last test needs no fixture and pins the state equality
 * on which that waiting rests.
 */
#include "features/payments/bloc/payments_bloc.h"

#include <QTest>

#include "features/payments/data/expenses_repository.h"
#include "features/payments/data/payment_repository.h"
#include "features/payments/payments_fixture.h"
#include "features/students/data/students_repository.h"
#include "support/real_time_limit.h"

namespace {

class PaymentsBlocTest : public PaymentsDataTest
{
protected:
    static Payment payment(const QString &id, double amount, double paidAmount,
        std::optional<QDateTime> paidDate, PaymentStatus status = PaymentStatus::paid)
    {
        Payment p;
        p.id = id;
        p.studentId = "s1";
        p.studentName = "منى";
        p.amount = amount;
        p.paidAmount = paidAmount;
        p.status = status;
        p.month = "يناير";
        p.paidDate = paidDate;
        return p;
    }

    static Expense expense(double amount, const QDateTime &date)
    {
        Expense e;
        // The id comes from the amount: 150 gives "e150", so two expenses of the same amount would
        // share an id.
        e.id = QStringLiteral("e%1").arg(amount);
        e.title = "إيجار";
        e.amount = amount;
        e.date = date;
        e.createdAt = date;
        return e;
    }

    // Adds the event and waits until the holder has loaded again (or, for a failure, said so).
    void addAndSettle(PaymentsEvent event)
    {
        const PaymentsState before = bloc.state();
        bloc.add(std::move(event));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const PaymentsState &now = bloc.state();
                // An event that ends in a state equal to `before` never settles and runs into the
                // time limit, so each step sent through here must change something that state
                // equality sees.
                return !(now == before) && now.status != PaymentsLoadingStatus::loading;
            },
            RealTimeLimit::of(5'000)));
    }

    void load() { addAndSettle(LoadPayments {}); }

    std::optional<Payment> cached(const QString &id) const
    {
        // Looks in local storage rather than in the bloc's state, so a test can tell what was
        // saved from what is shown.
        for (const Payment &p : paymentsCache.getPayments()) {
            if (p.id == id)
                return p;
        }
        return std::nullopt;
    }

    static QList<double> revenues(const QList<QVariantMap> &chart)
    {
        QList<double> values;
        for (const QVariantMap &entry : chart)
            values.append(entry.value("revenue").toDouble());
        return values;
    }

    PaymentsLocalSource paymentsCache;
    ExpensesLocalSource expensesCache;
    PaymentRepository payments { NetworkMonitor::instance() };
    ExpensesRepository expenses { NetworkMonitor::instance() };
    StudentsRepository students { NetworkMonitor::instance() };
    PaymentsBloc bloc { expenses, payments, students };
};

} // namespace

TEST_F(PaymentsBlocTest, CountsThisCalendarMonthsMoneyOnly)
{
    load();
    EXPECT_EQ(bloc.state().status, PaymentsLoadingStatus::success);
    EXPECT_EQ(bloc.state().monthlyRevenue, 0.0);
    EXPECT_EQ(bloc.state().netProfit, 0.0);
    EXPECT_EQ(revenues(bloc.state().monthlyRevenueChart), QList<double>(6, 0.0));

    // Revenue is 300 + 200 = 500 and the expenses 150, leaving 350. December's 400 and 90 stay out
    // of the totals but remain in the lists, and the overdue payment adds to overdueCount without
    // adding money.
    paymentsCache.savePayments({
        payment("p1", 300, 300, at(2026, 1, 5)),
        payment("p2", 200, 200, at(2026, 1, 14)),
        payment("last-month", 400, 400, at(2025, 12, 20)),
        payment("late", 100, 0, std::nullopt, PaymentStatus::overdue),
    });
    expensesCache.saveExpenses({ expense(150, at(2026, 1, 10)), expense(90, at(2025, 12, 28)) });
    load();
    EXPECT_EQ(bloc.state().monthlyRevenue, 500);
    EXPECT_EQ(bloc.state().monthlyExpenses, 150);
    EXPECT_EQ(bloc.state().netProfit, 350);
    EXPECT_EQ(bloc.state().overdueCount, 1);
    EXPECT_EQ(bloc.state().payments.size(), 4);
    EXPECT_EQ(bloc.state().expenses.size(), 2);
}

TEST_F(PaymentsBlocTest, ChartsTheLastSixMonthsByYearAndMonth)
{
    // February puts the year's turn inside the window, which runs from September 2025 to February
    // 2026.
    clock->setNow(at(2026, 2, 10));
    const auto keyed = [](const QString &id, double paidAmount, const QString &monthYear) {
        Payment p = payment(id, paidAmount, paidAmount, std::nullopt);
        p.monthYear = monthYear;
        return p;
    };
    // This one has a label but neither monthYear nor a paid date, and its 70 appears in no bar.
    // The 999 of February 2025 is left out as well, because bars are matched by year and month,
    // while the 30 is placed in January by its paid date.
    Payment labelOnly = payment("label-only", 70, 70, std::nullopt);
    labelOnly.month = "3";
    paymentsCache.savePayments({
        keyed("sep", 100, "2025-09"),
        keyed("feb", 50, "2026-02"),
        payment("january-by-date", 30, 30, at(2026, 1, 20)),
        keyed("last-february", 999, "2025-02"),
        labelOnly,
    });
    load();

    QStringList names;
    for (const QVariantMap &entry : bloc.state().monthlyRevenueChart)
        names.append(entry.value("month").toString());
    EXPECT_EQ(names, (QStringList { "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر", "يناير", "فبراير" }));
    EXPECT_EQ(revenues(bloc.state().monthlyRevenueChart), (QList<double> { 100, 0, 0, 0, 30, 50 }));
}

TEST_F(PaymentsBlocTest, RecordsMoneyReceivedAsANewPaymentAndTheOriginalFollows)
{
    const struct
    {
        const char *name;
        Payment original;
        double added;
        PaymentStatus status;
        // What was received is taken off the original: 500 - 200 = 300, 500 - 100 = 400 and 80 -
        // 30 = 50. The original becomes paid when this remainder equals what it had already been
        // paid, as in the first case with 300; in the other two it is partial.
        double amountLeftOnOriginal;
    } cases[] = {
        { "500 paid 300, plus 200", payment("o1", 500, 300, at(2026, 1, 3), PaymentStatus::partial), 200,
            PaymentStatus::paid, 300 },
        { "500 paid 300, plus 100", payment("o2", 500, 300, at(2026, 1, 3), PaymentStatus::partial), 100,
            PaymentStatus::partial, 400 },
        { "a charge of 80, plus 30", payment("o3", 80, 0, at(2026, 1, 3), PaymentStatus::pending), 30,
            PaymentStatus::partial, 50 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Saving replaces the whole cached list, and the queue is emptied too, so the counts of
        // two loaded payments and one queued operation below belong to this case alone.
        paymentsCache.savePayments({ c.original });
        sync->discardQueuedOperations();
        load();
        addAndSettle(RecordPayment { c.original.id, "s1", c.added, PaymentMethod::instaPay });

        ASSERT_TRUE(cached(c.original.id));
        EXPECT_EQ(cached(c.original.id)->status, c.status);
        EXPECT_EQ(cached(c.original.id)->amount, c.amountLeftOnOriginal);
        // The original keeps its paidAmount because the new money sits on its own payment; raising
        // both would count it twice in the revenue below, 700 instead of 500 in the first case.
        EXPECT_EQ(cached(c.original.id)->paidAmount, c.original.paidAmount);

        const QList<Payment> loaded = bloc.state().payments;
        ASSERT_EQ(loaded.size(), 2);
        const Payment &received = loaded[0].id == c.original.id ? loaded[1] : loaded[0];
        EXPECT_EQ(received.amount, c.added);
        EXPECT_EQ(received.paidAmount, c.added);
        EXPECT_EQ(received.status, PaymentStatus::paid);
        EXPECT_EQ(received.method, PaymentMethod::instaPay);
        EXPECT_EQ(received.monthYear, "2026-01") << "booked on the original's month";
        ASSERT_EQ(queued().size(), 1) << "offline, the new payment waits for the sync engine";
        EXPECT_EQ(queued()[0].recordId, received.id);
        EXPECT_EQ(bloc.state().monthlyRevenue, c.original.paidAmount + c.added) << "every pound counted once";
    }
}

TEST_F(PaymentsBlocTest, AStatusFilterSurvivesAReload)
{
    paymentsCache.savePayments({ payment("p1", 100, 100, at(2026, 1, 5)),
        payment("p2", 100, 0, at(2026, 1, 5), PaymentStatus::pending) });
    load();
    addAndSettle(FilterPayments { PaymentStatus::paid });
    EXPECT_EQ(bloc.state().statusFilter, PaymentStatus::paid);
    EXPECT_EQ(idsOf(bloc.state().filteredPayments), (QStringList { "p1" }));

    // p3 is new and paid, so the filtered list has to be built again from the loaded rows, not
    // carried over from the earlier load.
    paymentsCache.savePayments(
        { payment("p1", 100, 100, at(2026, 1, 5)), payment("p3", 50, 50, at(2026, 1, 6)),
            payment("p2", 100, 0, at(2026, 1, 5), PaymentStatus::pending) });
    load();
    EXPECT_EQ(bloc.state().statusFilter, PaymentStatus::paid);
    EXPECT_EQ(idsOf(bloc.state().filteredPayments), (QStringList { "p1", "p3" }));

    addAndSettle(FilterPayments { PaymentStatus::overdue });
    EXPECT_TRUE(bloc.state().filteredPayments.isEmpty());
    EXPECT_EQ(bloc.state().payments.size(), 3);

    addAndSettle(FilterPayments { std::nullopt });
    EXPECT_EQ(bloc.state().statusFilter, std::nullopt);
    EXPECT_EQ(bloc.state().filteredPayments.size(), 3);
}

TEST_F(PaymentsBlocTest, AFailedRecordSaysSoAndChangesNothing)
{
    paymentsCache.savePayments({ payment("p1", 500, 300, at(2026, 1, 5), PaymentStatus::partial) });
    load();
    // No cached payment has this id, so the record fails. The failure is told in errorMessage
    // while status stays success, as the loaded list can still be shown.
    addAndSettle(RecordPayment { "unknown", "s1", 100, PaymentMethod::cash });
    ASSERT_TRUE(bloc.state().errorMessage);
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("فشل تسجيل الدفعة: "))
        << bloc.state().errorMessage->toStdString();
    EXPECT_EQ(bloc.state().status, PaymentsLoadingStatus::success);

    TestEnvironment::setOnline(true);
    fake.failRoute("POST", "/rest/v1/rpc/add_payment_to_invoice", 403,
        QJsonObject { { "code", "42501" }, { "message", "not allowed" } });
    addAndSettle(RecordPayment { "p1", "s1", 100, PaymentMethod::cash });
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("فشل تسجيل الدفعة: "));
    EXPECT_TRUE(bloc.state().errorMessage->endsWith("ليست لديك صلاحية لهذا الإجراء."))
        << "a second failure with its own text is shown";
    // The refused online record must leave no trace in the cache: neither a changed original nor a
    // second row.
    EXPECT_EQ(cached("p1")->status, PaymentStatus::partial);
    EXPECT_EQ(paymentsCache.getPayments().size(), 1);

    fake.failRoute(
        "POST", "/rest/v1/expenses", 403, QJsonObject { { "code", "42501" }, { "message", "no expenses" } });
    addAndSettle(RecordExpense { "إيجار", 1500, ExpenseCategory::rent, PaymentMethod::cash, "" });
    EXPECT_TRUE(bloc.state().errorMessage->startsWith("فشل تسجيل المصروف: "));
    EXPECT_TRUE(bloc.state().expenses.isEmpty());
}

TEST_F(PaymentsBlocTest, ARecordSaysWhetherItWasStoredUnderItsSendersTicket)
{
    paymentsCache.savePayments({ payment("p1", 500, 300, at(2026, 1, 5), PaymentStatus::partial) });
    load();
    EXPECT_EQ(bloc.state().lastRecord, std::nullopt);

    addAndSettle(RecordPayment { "p1", "s1", 100, PaymentMethod::cash, 7 });
    EXPECT_EQ(bloc.state().lastRecord, (RecordOutcome { 7, true }));
    addAndSettle(RecordExpense { "إيجار", 900, ExpenseCategory::rent, PaymentMethod::cash, "", 8 });
    EXPECT_EQ(bloc.state().lastRecord, (RecordOutcome { 8, true }));

    // The same refusal twice is two outcomes, though its message stays the same.
    for (const quint64 ticket : { 9, 10 }) {
        // The ticket sets the two refusals apart. Without it the second would end in an equal
        // state, and addAndSettle would wait until its limit.
        addAndSettle(RecordPayment { "unknown", "s1", 100, PaymentMethod::cash, ticket });
        EXPECT_EQ(bloc.state().lastRecord, (RecordOutcome { ticket, false }));
        EXPECT_TRUE(bloc.state().errorMessage->startsWith("فشل تسجيل الدفعة: "));
    }
    paymentsCache.savePayments({ payment("p1", 500, 300, at(2026, 1, 5), PaymentStatus::partial),
        payment("p2", 80, 80, at(2026, 1, 6)) });
    load();
    EXPECT_EQ(bloc.state().payments.size(), 2);
    EXPECT_EQ(bloc.state().lastRecord, (RecordOutcome { 10, false }))
        << "a load leaves the last outcome as it was";
}

TEST_F(PaymentsBlocTest, ARecordedExpenseCountsAtOnce)
{
    paymentsCache.savePayments({ payment("p1", 400, 400, at(2026, 1, 5)) });
    load();
    // No load event follows: recording alone has to bring the list and the totals up to date, 400
    // - 150 = 250.
    addAndSettle(RecordExpense { "كهرباء", 150, ExpenseCategory::utilities, PaymentMethod::cash, "" });
    ASSERT_EQ(bloc.state().expenses.size(), 1);
    EXPECT_EQ(bloc.state().expenses[0].title, "كهرباء");
    EXPECT_EQ(bloc.state().monthlyExpenses, 150);
    EXPECT_EQ(bloc.state().netProfit, 250);
}

TEST(PaymentsState, APaymentWhoseStatusChangedIsANewState)
{
    Payment before;
    before.id = "p1";
    before.studentId = "s1";
    before.amount = 500;
    before.paidAmount = 300;
    before.status = PaymentStatus::partial;
    Payment after = before;
    after.status = PaymentStatus::paid;
    ASSERT_TRUE(before == after) << "payments are equal by id, student and month";

    PaymentsState shown;
    shown.payments = { before };
    // Payment's own equality ignores status, so a state that compared its lists with it would
    // treat this change as none, and addAndSettle would miss it too.
    EXPECT_FALSE(shown == shown.copyWith({ .payments = QList<Payment> { after } }));
    EXPECT_TRUE(shown == shown.copyWith({ .payments = QList<Payment> { before } }));
    // The explicit empty optional means "set to no filter" and has to be told apart from a field
    // left out of the change, which keeps its value.
    EXPECT_EQ(shown.copyWith({ .statusFilter = PaymentStatus::paid })
                  .copyWith({ .statusFilter = std::optional<PaymentStatus>() })
                  .statusFilter,
        std::nullopt)
        << "a change can clear the filter";
}
