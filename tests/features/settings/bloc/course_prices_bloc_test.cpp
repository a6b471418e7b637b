/*
 * Adds events to the price list's state holder and compares the states, notices and signals it
 * gives back with the rows in the fake backend. makeBloc connects the recorders before a test adds
 * its first event, and the waiting helpers run the event loop until an answer has come. Except in
 * the case without a centre, a test resolves the centre before it loads. The records belong to the
 * fixture and not to a holder, so a test clears them before each part it wants to judge alone.
 */
#include "features/settings/bloc/course_prices_bloc.h"

#include <QJsonArray>
#include <QTest>

#include "core/providers/center_provider.h"
#include "features/settings/data/settings_data_fixture.h"
#include "support/real_time_limit.h"
#include "support/virtual_time.h"

namespace {

// The price list's state holder over the real settings repository, the fake backend (prices read
// from the table the writes change) and a temporary database, signed in to centre "c1" as its
// owner; the subjects come from `subjectList` unless `subjectsFail`. States, notices and the other
// signals are recorded.
class CoursePricesBlocTest : public SettingsDataTest
{
protected:
    CoursePricesBlocTest()
    {
        for (const char *name : { "teacher_enrollments", "student_enrollments", "groups", "notifications" })
            fake.table(name);
        // The role is read when the procedure is called, so a test changes it by assigning the
        // member and loading the centre again.
        fake.registerProcedure("get_my_role", [this](const FakeCall &) -> FakeReply { return role; });
        fake.registerProcedure(
            "get_my_permissions", [](const FakeCall &) -> FakeReply { return QJsonArray { "all" }; });
        fake.registerProcedure(
            "get_unread_notifications_count", [](const FakeCall &) -> FakeReply { return QJsonValue(0); });
        // The answer is the same for whatever is asked. The parameters are kept so that a test can
        // tell what was sent, or that nothing was.
        fake.registerProcedure("simulate_price_impact", [this](const FakeCall &call) -> FakeReply {
            simulations.append(call.params);
            return QJsonObject { { "impacted_invoices", 3 }, { "revenue_difference", -120.5 },
                { "sample_students", QJsonArray { "علي", "منى" } } };
        });
        // Set without a limit, so the view stays missing for the whole test and a row written by a
        // save is found by the next load.
        fake.failRoute("GET", "/rest/v1/course_prices_view", 404);
        setOnline(true);
    }

    // The billing type is written before the provider starts, so that its first reading of the
    // centre already contains it.
    void resolveCentre(const QString &billingType = "per_session")
    {
        fake.table("centers").update("id", centerId,
            QJsonObject { { "billing_config", QJsonObject { { "billing_type", billingType } } } });
        await(center.initialize());
    }

    // A holder over the centre, recording what it tells.
    std::unique_ptr<CoursePricesBloc> makeBloc(
        std::optional<QString> preselected = std::nullopt, bool autoOpen = false)
    {
        auto bloc = std::make_unique<CoursePricesBloc>(
            prices, center,
            [this]() -> QCoro::Task<QList<Subject>> {
                // The flag is read when the subjects are asked for, not when the holder is made.
                // Thrown inside a coroutine, the exception reaches whoever awaits the task.
                if (subjectsFail)
                    throw MessageException(QStringLiteral("no subjects"));
                co_return subjectList;
            },
            std::move(preselected), autoOpen);
        // The recorders need a plain pointer, since ownership leaves with the return value. They
        // end with the holder that sends the signals.
        CoursePricesBloc *holder = bloc.get();
        // Each change appends a copy of the state, so passing phases such as loading or saving can
        // be checked after they are over.
        QObject::connect(
            holder, &StateHolderBase::stateChanged, [this, holder] { states.append(holder->state()); });
        QObject::connect(
            holder, &CoursePricesBloc::notice, [this](CoursePricesNotice kind, const QString &message) {
                notices.append({ kind, message });
            });
        QObject::connect(holder, &CoursePricesBloc::priceSaved, [this] { ++saved; });
        QObject::connect(holder, &CoursePricesBloc::priceDeleted, [this] { ++deleted; });
        QObject::connect(holder, &CoursePricesBloc::impactReady,
            [this](const PriceImpact &impact) { impacts.append(impact); });
        QObject::connect(holder, &CoursePricesBloc::addDialogWanted,
            [this](const QString &subject) { wantedDialogs.append(subject); });
        return bloc;
    }

    // A read of the price table itself (the view is not found, so every read falls back to it).
    static bool pricesTableRead(const FakeRequest &request)
    {
        return request.method == "GET" && request.path == "/rest/v1/course_prices";
    }

    // Runs the event loop while polling, without which no answer would arrive. A failed ASSERT
    // needs a void function and leaves only this helper, not the test that called it.
    void waitFor(const std::function<bool()> &done)
    {
        ASSERT_TRUE(QTest::qWaitFor(done, RealTimeLimit::of(5000)));
    }

    // Meant for a holder that is still loading, as a new one is from the start; the wait then
    // cannot end before an answer has come.
    void load(CoursePricesBloc &bloc)
    {
        bloc.add(LoadCoursePrices {});
        waitFor([&] { return !bloc.state().loading; });
    }

    static CoursePriceValues mathAt(double sessionPrice)
    {
        return CoursePriceValues { "Math", std::nullopt, sessionPrice, std::nullopt, 8 };
    }

    struct Notice
    {
        CoursePricesNotice kind;
        QString message;
    };

    QJsonValue role = "owner";
    QList<Subject> subjectList { Subject { .id = "s1", .name = "Math" } };
    bool subjectsFail = false;
    CenterProvider center;
    SettingsRepository prices { NetworkMonitor::instance() };
    // The records add up over all holders made in one test. Those holders are local to the test
    // body and so are gone before these lists are destroyed.
    QList<CoursePricesState> states;
    QList<Notice> notices;
    int saved = 0;
    int deleted = 0;
    QList<PriceImpact> impacts;
    QStringList wantedDialogs;
    QList<QJsonObject> simulations;
};

} // namespace

TEST_F(CoursePricesBlocTest, ALoadReadsThePricesSubjectsAndBillingOrTellsWhatFailed)
{
    addPrice("p1", "Math");
    {
        SCOPED_TRACE("no centre yet");
        // Without a centre the load must end in an error and leave the billing unset, even though
        // a price row exists.
        forgetCenter();
        auto bloc = makeBloc();
        load(*bloc);
        ASSERT_TRUE(bloc->state().error);
        EXPECT_TRUE(bloc->state().error->contains("السنتر غير معرف")) << qPrintable(*bloc->state().error);
        EXPECT_FALSE(bloc->state().billing);
        // Signs the owner in again, so that the centre can be resolved for the cases below.
        await(SupabaseClientManager::auth().signInWithPassword("owner@center.test", "secret1"));
    }
    resolveCentre("mixed");
    const struct
    {
        const char *name;
        bool subjectsFail;
        std::optional<QString> error;
    } cases[] = {
        { "both read", false, std::nullopt },
        { "subjects refused", true, "no subjects" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        subjectsFail = c.subjectsFail;
        states.clear();
        auto bloc = makeBloc();
        // Loading is already set before any event, so a fresh holder never looks like an empty
        // list that has finished.
        EXPECT_TRUE(bloc->state().loading);
        load(*bloc);
        // Prices, subjects and billing arrive in a single closing state; there is none in between
        // with only a part of them.
        ASSERT_EQ(states.size(), 2) << "loading, then its end";
        EXPECT_TRUE(states[0].loading);
        const CoursePricesState &end = bloc->state();
        EXPECT_FALSE(end.loading);
        if (!c.error) {
            EXPECT_FALSE(end.error);
            EXPECT_EQ(idsOf(end.prices), QStringList { "p1" });
            ASSERT_EQ(end.subjects.size(), 1);
            EXPECT_EQ(end.subjects[0].name, "Math");
            ASSERT_TRUE(end.billing);
            EXPECT_EQ(end.billing->billingType, BillingType::mixed);
        } else {
            // Failing subjects fail the whole load: "p1" is in the table, yet no price is listed.
            ASSERT_TRUE(end.error);
            EXPECT_EQ(*end.error, *c.error);
            EXPECT_TRUE(end.prices.isEmpty());
        }
    }
}

TEST_F(CoursePricesBlocTest, ASaveThatSucceedsReloadsAndOneRefusedOrOfflineKeepsTheList)
{
    resolveCentre();
    auto bloc = makeBloc();
    load(*bloc);
    // The cases share one holder and one table, so their order matters: the two failures leave
    // nothing behind, and the last case brings both counts from 0 to 1.
    const struct
    {
        const char *name;
        bool online;
        bool refused;
        Notice told;
        int savedAfter;
        int rowsAfter;
    } cases[] = {
        { "offline", false, false,
            { CoursePricesNotice::failed, "خطأ: Updating prices is only available online" }, 0, 0 },
        { "refused", true, true, { CoursePricesNotice::failed, "خطأ: فشل في حفظ السعر: " }, 0, 0 },
        { "saved", true, false, { CoursePricesNotice::saved, "تم حفظ السعر بنجاح ✅" }, 1, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        states.clear();
        setOnline(c.online);
        // Fails a single request, so the POST of the next case goes through.
        if (c.refused)
            fake.failRoute("POST", "/rest/v1/course_prices", 500, QJsonObject { { "message", "boom" } }, 1);
        bloc->add(SaveCoursePrice { mathAt(55) });
        waitFor([&] { return !notices.isEmpty(); });
        // The notice alone does not say that the reload has ended, and the list is compared only
        // after it.
        waitFor([&] { return !bloc->state().loading; });
        ASSERT_FALSE(states.isEmpty());
        // Holds for the offline case as well: saving is shown first and the refusal follows.
        EXPECT_TRUE(states[0].saving) << "saving shows while the price is on the way";
        EXPECT_FALSE(bloc->state().saving);
        EXPECT_EQ(notices[0].kind, c.told.kind);
        EXPECT_TRUE(notices[0].message.startsWith(c.told.message)) << qPrintable(notices[0].message);
        EXPECT_EQ(saved, c.savedAfter);
        EXPECT_EQ(fake.table("course_prices").findAll("is_active", true).size(), c.rowsAfter);
        EXPECT_EQ(bloc->state().prices.size(), c.rowsAfter) << "a saved price is listed by the reload";
    }
}

TEST_F(CoursePricesBlocTest, ARemovalThatFailsIsToldAndOneThatSucceedsReloads)
{
    addPrice("p1", "Math");
    addPrice("p2", "Physics");
    resolveCentre();
    auto bloc = makeBloc();
    load(*bloc);
    const QStringList before = idsOf(bloc->state().prices);
    ASSERT_EQ(before.size(), 2);

    // A removal is sent as a PATCH, so the failure has to be set on that method. It applies once,
    // which lets the same event succeed the second time.
    fake.failRoute("PATCH", "/rest/v1/course_prices", 500, QJsonObject { { "message", "boom" } }, 1);
    bloc->add(DeleteCoursePrice { "p1" });
    waitFor([&] { return !notices.isEmpty(); });
    EXPECT_EQ(notices[0].kind, CoursePricesNotice::failed);
    EXPECT_FALSE(bloc->state().deleting);
    EXPECT_EQ(deleted, 0);
    // The failed removal must not take the row off the list, nor change the order of the ids.
    EXPECT_EQ(idsOf(bloc->state().prices), before);

    notices.clear();
    bloc->add(DeleteCoursePrice { "p1" });
    waitFor([&] { return !notices.isEmpty(); });
    waitFor([&] { return !bloc->state().loading; });
    EXPECT_EQ(notices[0].message, "تم الحذف");
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(idsOf(bloc->state().prices), QStringList { "p2" });
}

TEST_F(CoursePricesBlocTest, TheSimulationAnswersValuesOrTellsTheOfflineRefusal)
{
    resolveCentre();
    auto bloc = makeBloc();
    load(*bloc);
    const PriceImpactQuestion question { "Math", QStringLiteral("الصف الأول الثانوي"), 450 };

    // Offline the question must be refused before it is sent: the empty record of simulations
    // shows that the procedure was not called.
    setOnline(false);
    bloc->add(SimulatePriceImpact { question });
    waitFor([&] { return !notices.isEmpty(); });
    EXPECT_EQ(notices[0].message, "خطأ: Price simulation is only available online");
    EXPECT_TRUE(impacts.isEmpty());
    EXPECT_TRUE(simulations.isEmpty());

    setOnline(true);
    // Drops the states of the refused attempt, so exactly two are left to expect: simulating
    // switched on, then off.
    states.clear();
    bloc->add(SimulatePriceImpact { question });
    waitFor([&] { return !impacts.isEmpty(); });
    // These are the values of the fixed reply set up in the constructor, carried over unchanged.
    EXPECT_EQ(impacts[0], (PriceImpact { 3, -120.5, { "علي", "منى" } }));
    ASSERT_EQ(simulations.size(), 1);
    EXPECT_EQ(simulations[0]["p_grade_level"], "الصف الأول الثانوي");
    EXPECT_EQ(simulations[0]["p_new_price"].toDouble(), 450);
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[0].simulating);
    EXPECT_FALSE(states[1].simulating);
}

TEST_F(CoursePricesBlocTest, OnlyTheNewestLoadsAnswerIsKept)
{
    addPrice("p1", "Math");
    resolveCentre();
    auto bloc = makeBloc();
    // Only one read is held, so the first load gets stuck while the second one passes.
    const std::shared_ptr<FakeGate> gate = fake.holdWhere(pricesTableRead, 1);
    bloc->add(LoadCoursePrices {});
    // The first read has to be at the gate before the second load begins; otherwise the gate could
    // catch the wrong one.
    waitFor([&] { return gate->waiting() == 1; });
    load(*bloc);
    EXPECT_EQ(idsOf(bloc->state().prices), QStringList { "p1" });

    // The held read is carried out now and lists the newer row: its answer comes last and is dropped.
    addPrice("p2", "Physics");
    gate->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    // Gives the late answer time to reach the holder. Without this the check below could pass
    // merely because the answer had not been handled yet.
    QTest::qWait(50);
    EXPECT_EQ(idsOf(bloc->state().prices), QStringList { "p1" });
    EXPECT_FALSE(bloc->state().loading);
}

TEST_F(CoursePricesBlocTest, OpenedForASubjectAManagerIsOfferedTheAddDialogAfterEachLoad)
{
    resolveCentre();
    for (const char *who : { "owner", "teacher" }) {
        SCOPED_TRACE(who);
        // The centre is loaded again after the change, so that the provider takes up the new role
        // before the holder is made.
        role = QString::fromLatin1(who);
        await(center.loadCenterData());
        wantedDialogs.clear();
        auto bloc = makeBloc(QStringLiteral("Physics"), true);
        load(*bloc);
        EXPECT_TRUE(wantedDialogs.isEmpty()) << "not before half a second";
        // The delay runs on the virtual clock, so moving it 10 ms past the limit replaces a real
        // wait; the short real wait after it lets the pending work run.
        clock->advance(CoursePricesBloc::autoOpenDelayMs + 10);
        QTest::qWait(20);
        // Only the owner is offered the dialog, and the teacher's list stays empty. The
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(wantedDialogs, std::string(who) == "owner" ? QStringList { "Physics" } : QStringList {});
    }
}
