/*
 * Feeds AccountStatementBloc load events and checks how one backend answer turns into typed
 * values, an error or a PDF. A test adds the event, spins the Qt event loop until isLoading falls
 * and then reads the state. `answer` is the shared input: the procedure returns whatever it holds
 * when a call arrives, so a test may change it before loading. Failures are injected in front of
 * the procedure, as route rules or a lost connection, so `asked` stays empty for them.
 */
#include "features/payments/bloc/account_statement_bloc.h"

#include <QTest>

#include "features/payments/data/payment_repository.h"
#include "features/payments/payments_fixture.h"
#include "support/real_time_limit.h"

namespace {

// The account statement's state holder for student "s1" over the real repository and the
// backend's get_student_account_statement on the fake backend, online, signed in to centre "c1".
// The procedure answers `answer`; every state the holder emits is recorded.
class AccountStatementBlocTest : public PaymentsDataTest
{
protected:
    AccountStatementBlocTest()
    {
        TestEnvironment::setOnline(true);
        fake.registerProcedure("get_student_account_statement", [this](const FakeCall &call) -> FakeReply {
            asked.append(call.params);
            return answer;
        });
        QObject::connect(&bloc, &StateHolderBase::stateChanged, [this] { states.append(bloc.state()); });
    }

    void load()
    {
        bloc.add(LoadAccountStatement {});
        // The wait means something only if isLoading is already true when it starts. A new holder
        // begins that way; for a repeated load, add() must have raised it before returning, or the
        // old state would end the wait at once. A failed assertion here leaves load() only, and
        // the test's body goes on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc.state().isLoading; }, RealTimeLimit::of(5000)));
    }

    // Mixes regular and irregular data: total_due is text, the second group has an empty name but
    // a course, and the second payment has no paid_amount and a date that cannot be parsed.
    QJsonObject answer {
        { "total_paid", 900 },
        { "total_due", "12.5" },
        { "enrollments",
            QJsonArray { QJsonObject { { "calculated_fee", 350 },
                             { "groups", QJsonObject { { "group_name", "فيزياء أ" } } } },
                QJsonObject { { "calculated_fee", 200.5 },
                    { "groups",
                        QJsonObject { { "group_name", "" },
                            { "courses", QJsonObject { { "name", "كيمياء" } } } } } } } },
        { "payments",
            QJsonArray { QJsonObject { { "amount", 500 }, { "paid_amount", 250.5 },
                             { "created_at", "2025-03-05T23:30:00Z" } },
                QJsonObject { { "amount", 300 }, { "created_at", "yesterday" } } } },
    };
    QList<QJsonObject> asked;
    PaymentRepository payments { NetworkMonitor::instance() };
    AccountStatementBloc bloc { payments, "s1" };
    QList<AccountStatementState> states;
};

} // namespace

TEST_F(AccountStatementBlocTest, ALoadReadsTheStatementIntoValues)
{
    EXPECT_TRUE(bloc.state().isLoading) << "a new holder shows the loading state";
    EXPECT_FALSE(bloc.state().canExport());
    load();

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QJsonObject { { "p_student_id", "s1" }, { "p_center_id", centerId } }));
    const AccountStatementState &state = bloc.state();
    ASSERT_TRUE(state.statement);
    EXPECT_FALSE(state.error);
    EXPECT_TRUE(state.canExport());
    EXPECT_DOUBLE_EQ(state.statement->totalPaid, 900);
    EXPECT_DOUBLE_EQ(state.statement->totalDue, 12.5) << "a figure sent as text is read too";
    EXPECT_EQ(state.statement->enrolments,
        (QList<StatementEnrolment> { { "فيزياء أ", "", 350 }, { "", "كيمياء", 200.5 } }));
    ASSERT_EQ(state.statement->payments.size(), 2);
    EXPECT_EQ(state.statement->payments[0],
        (StatementPayment { 500, 250.5, QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC) }));
    // The missing paid_amount reads as 0, and the bad date costs only the date; the payment itself
    // stays in the list.
    EXPECT_EQ(state.statement->payments[1], (StatementPayment { 300, 0, std::nullopt }))
        << "an unreadable date is none";
}

TEST_F(AccountStatementBlocTest, AFailedOrUnreachableReadIsAnErrorNeverASettledAccount)
{
    const struct
    {
        const char *name;
        bool online;
        bool unreachable;
        bool refused;
        QString error;
    } cases[] = {
        { "the server failed", true, false, true, "حدث خطأ في الخادم" },
        { "offline", false, false, false, AccountStatementBloc::offlineMessage },
        { "online, backend gone", true, true, false, AccountStatementBloc::offlineMessage },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AccountStatementBloc fresh { payments, "s1" };
        // Set in each pass because the offline case leaves the connection off for the one after
        // it.
        TestEnvironment::setOnline(c.online);
        if (c.unreachable)
            fake.goAway();
        if (c.refused)
            fake.failRoute("POST", "/rest/v1/rpc/get_student_account_statement", 500,
                QJsonObject { { "message", "boom" } }, 1);
        fresh.add(LoadAccountStatement {});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fresh.state().isLoading; }, RealTimeLimit::of(5000)));
        ASSERT_TRUE(fresh.state().error);
        EXPECT_TRUE(fresh.state().error->contains(c.error)) << qPrintable(*fresh.state().error);
        EXPECT_FALSE(fresh.state().statement);
        EXPECT_FALSE(fresh.state().canExport());
        EXPECT_THROW(fresh.statementPdf("منى"), std::exception) << "nothing read, nothing exported";
        if (c.unreachable)
            fake.comeBack();
    }
    EXPECT_EQ(asked.size(), 0) << "the refused call never reached the procedure; offline nothing was sent";
}

TEST_F(AccountStatementBlocTest, ARetryAfterAFailureShowsTheStatementAndAnErrorKeepsTheLastOne)
{
    fake.failRoute(
        "POST", "/rest/v1/rpc/get_student_account_statement", 500, QJsonObject { { "message", "boom" } }, 1);
    load();
    ASSERT_TRUE(bloc.state().error);
    load();
    EXPECT_FALSE(bloc.state().error);
    ASSERT_TRUE(bloc.state().statement);

    // loading, failed, loading, loaded
    ASSERT_EQ(states.size(), 4);
    // Four states mean the first load emits a loading state although a new holder already reports
    // loading.
    EXPECT_TRUE(states[0].isLoading);
    EXPECT_TRUE(states[1].error && !states[1].isLoading);
    EXPECT_TRUE(states[2].isLoading && !states[2].error) << "a retry clears the error while it loads";
    EXPECT_TRUE(!states[3].isLoading && states[3].statement);

    // This load fails after a good one, so the state holds a statement and an error together;
    // canExport() has to look at both.
    fake.failRoute(
        "POST", "/rest/v1/rpc/get_student_account_statement", 500, QJsonObject { { "message", "boom" } }, 1);
    load();
    EXPECT_TRUE(bloc.state().error);
    EXPECT_TRUE(bloc.state().statement) << "the statement read before stays";
    EXPECT_FALSE(bloc.state().canExport()) << "but is not exported under an error";
}

TEST_F(AccountStatementBlocTest, OnlyTheNewestLoadsAnswerIsKept)
{
    int handled = 0;
    fake.registerProcedure("get_student_account_statement", [&](const FakeCall &) -> FakeReply {
        ++handled;
        return QJsonObject { { "total_paid", 0 }, { "total_due", handled } };
    });
    // The first request is parked and the second passes, so the second is worked first and gets
    // total_due 1; the parked one gets 2 after release. A final value of 2 would mean the late
    // answer overwrote the newer load.
    const std::shared_ptr<FakeGate> gate
        = fake.holdRoute("POST", "/rest/v1/rpc/get_student_account_statement", 1);
    bloc.add(LoadAccountStatement {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5000)));
    load();
    ASSERT_TRUE(bloc.state().statement);
    EXPECT_DOUBLE_EQ(bloc.state().statement->totalDue, 1);

    gate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 2; }, RealTimeLimit::of(5000)));
    // handled == 2 says the backend has worked out the late answer, not that the holder has
    // received it. Without these two steps the checks below could pass before it arrived.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(bloc.state().statement->totalDue, 1) << "the older answer came last and was dropped";
    EXPECT_FALSE(bloc.state().isLoading);
}

TEST_F(AccountStatementBlocTest, TheReadStatementBecomesAPdf)
{
    // The key is absent altogether, not an empty array; the statement must still load and export.
    answer.remove("payments");
    load();
    const QByteArray pdf = bloc.statementPdf("منى");
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}
