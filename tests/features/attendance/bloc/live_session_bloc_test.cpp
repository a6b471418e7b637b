/*
 * Runs the live-session holder through its life: starting, counting down, polling figures,
 * renewing codes, refreshing, ending and being destroyed. The fake backend's procedures read their
 * answers from fixture fields when they are called, so a test changes a field and lets test time
 * pass to see the next poll react. States, polled and ended ids, code requests and failure
 * messages are collected in lists shared by all holders of one test. Timers follow the test clock,
 * while waiting for answers is limited in real time. A holder made for a group starts a session,
 * and one made for a given session only follows it.
 */
#include "features/attendance/bloc/live_session_bloc.h"

#include <QTest>

#include <algorithm>
#include <memory>

#include "features/attendance/attendance_fixture.h"
#include "support/real_time_limit.h"

namespace {

// The live-session holder over the real repository, the backend's session procedures on the fake
// backend and a temporary database, signed in to centre "c1" and online. The procedures answer
// what the test sets and record their calls; the holder's states and failures are recorded.
class LiveSessionBlocTest : public AttendanceDataTest
{
protected:
    LiveSessionBlocTest()
    {
        fake.registerProcedure("get_attendance_session_status", [this](const FakeCall &call) -> FakeReply {
            // The id is noted before the error is returned, so refused polls count as well.
            polledIds.append(call.params.value("p_session_id").toString());
            if (statusError)
                return FakeReply::error(400, "P0001", *statusError);
            return statusAnswer;
        });
        fake.registerProcedure("end_attendance_session", [this](const FakeCall &call) -> FakeReply {
            endedIds.append(call.params.value("p_session_id").toString());
            if (endError)
                return FakeReply::error(400, "P0001", *endError);
            return FakeReply::empty();
        });
        fake.registerProcedure("generate_session_qr", [this](const FakeCall &) -> FakeReply {
            ++codeRequests;
            // Hands out the prepared codes in order and then repeats CODE-LAST, so running out of
            // codes is not an error.
            return QString(codes.isEmpty() ? QStringLiteral("CODE-LAST") : codes.takeFirst());
        });
        TestEnvironment::setOnline(true);
    }

    // A session as the backend starts it, closing `secondsLeft` from now.
    void startAnswers(qint64 secondsLeft, const QString &closesAt = QString())
    {
        QJsonObject session { { "id", "row1" }, { "session_id", "s1" }, { "session_token", "TOKEN-1" } };
        // The closing time is fixed here from the current test time: with 120 it lies two minutes
        // ahead, and moving the clock afterwards uses it up.
        session.insert("closes_at",
            closesAt.isNull() ? clock->now().addSecs(secondsLeft).toUTC().toString(Qt::ISODate) : closesAt);
        startReply = session;
    }

    // Takes either kind of source and connects the recorders before anything is started, so the
    // first loading state is caught too.
    std::unique_ptr<LiveSessionBloc> holderFor(auto source)
    {
        auto holder = std::make_unique<LiveSessionBloc>(repository, std::move(source));
        QObject::connect(holder.get(), &StateHolderBase::stateChanged,
            [this, bloc = holder.get()] { states.append(bloc->state()); });
        QObject::connect(holder.get(), &LiveSessionBloc::endFailed,
            [this](const QString &message) { failures.append(message); });
        return holder;
    }

    // Waits until `done` holds with every request answered.
    void waitUntil(const std::function<bool()> &done)
    {
        // Needs the backend to be idle as well as the condition to hold, so it cannot be used
        // while a gate is holding a request.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return FakeBackendClient::waitForAnswers() && done(); }, RealTimeLimit::of(5000)));
    }

    // Lets `ms` of test time pass a second at a time, the backend answering each second's requests.
    void pass(qint64 ms)
    {
        // Moves in steps so that ticks and polls come in order with their answers between them:
        // pass(2500) advances by 1000, 1000 and 500. The short wait lets the event loop deliver
        // what an answer has set off.
        for (qint64 done = 0; done < ms; done += 1000) {
            clock->advance(qMin<qint64>(1000, ms - done));
            ASSERT_TRUE(FakeBackendClient::waitForAnswers());
            QTest::qWait(1);
        }
    }

    std::unique_ptr<LiveSessionBloc> startedForGroup()
    {
        auto holder = holderFor(LiveSessionBloc::ForGroup { "g1" });
        holder->add(StartLiveSession {});
        waitUntil([&] {
            return holder->state().step != LiveSessionStep::loading && !holder->state().ending
                && (holder->state().step != LiveSessionStep::running || holder->state().status);
        });
        return holder;
    }

    qsizetype startCalls() const
    {
        return std::count_if(procedureCalls.cbegin(), procedureCalls.cend(),
            [](const auto &call) { return call.first == "start_attendance_session"; });
    }

    // 999 seconds differs from the closing times the tests use, so the remaining time reveals
    // which source it came from.
    QJsonObject statusAnswer { { "total_students", 5 }, { "present_count", 2 },
        { "time_remaining_seconds", 999 } };
    // Without a value the poll is answered with statusAnswer; with one it is refused with this
    // message. endError works the same way for ending, where success has an empty reply.
    std::optional<QString> statusError;
    std::optional<QString> endError;
    QStringList codes;
    int codeRequests = 0;
    QStringList polledIds;
    QStringList endedIds;
    QList<LiveSessionState> states;
    QStringList failures;
};

using enum LiveSessionStep;

} // namespace

TEST_F(LiveSessionBlocTest, AGroupsSessionStartsThenCountsDownToItsClosingTimeAndPolls)
{
    startAnswers(120);
    auto holder = startedForGroup();

    // The three expected states are loading, running with the code, and running with figures.
    ASSERT_GE(states.size(), 3);
    EXPECT_EQ(states[0].step, loading);
    EXPECT_EQ(states[1].step, running);
    EXPECT_EQ(states[1].status, std::nullopt) << "the code shows before the first figures";
    const LiveSessionState &state = holder->state();
    EXPECT_EQ(state.step, running);
    EXPECT_EQ(state.code, "TOKEN-1");
    EXPECT_EQ(state.session->sessionId, "s1");
    EXPECT_EQ(state.remainingSeconds, 120) << "the closing time wins over a poll's time left";
    ASSERT_TRUE(state.status);
    EXPECT_EQ(state.status->presentCount, 2);
    EXPECT_EQ(polledIds, QStringList { "s1" });
    EXPECT_EQ(procedureCalls.first().second.value("p_group_id"), "g1");

    pass(1000);
    EXPECT_EQ(holder->state().remainingSeconds, 119);
    // Used from the next poll on; until then the state keeps the count of 2.
    statusAnswer = QJsonObject { { "present_count", 4 } };
    // With the second already passed this makes five, which brings the second poll and leaves 120
    // - 5 = 115 seconds.
    pass(4000);
    waitUntil([&] { return holder->state().status->presentCount == 4; });
    EXPECT_EQ(polledIds.size(), 2) << "a poll every 5 seconds";
    EXPECT_EQ(holder->state().remainingSeconds, 115);
    // 205 seconds have now passed on a session of 120, so the count would be negative if it did
    // not stop at zero.
    pass(200'000);
    EXPECT_EQ(holder->state().remainingSeconds, 0) << "a closed door stays at zero";
    EXPECT_EQ(holder->state().step, running) << "the session stays until it is ended";
}

TEST_F(LiveSessionBlocTest, AStartThatAnswersAfterANewerOneIsNotTaken)
{
    startAnswers(600);
    // The last argument limits the hold to one request, so the second start gets through while the
    // first is kept back.
    const std::shared_ptr<FakeGate> gate = fake.holdRoute("POST", "/rest/v1/rpc/start_attendance_session", 1);
    auto holder = holderFor(LiveSessionBloc::ForGroup { "g1" });
    holder->add(StartLiveSession {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, RealTimeLimit::of(5000)));
    holder->add(StartLiveSession {});
    // The first start is still held, so not every request has its answer yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder->state().status.has_value(); }, RealTimeLimit::of(5000)));
    EXPECT_EQ(holder->state().code, "TOKEN-1");

    // A different id and code make the late answer recognisable should it ever be taken.
    startReply = QJsonObject { { "session_id", "old" }, { "session_token", "OLD" } };
    gate->release();
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    QTest::qWait(50);
    EXPECT_EQ(startCalls(), 2);
    EXPECT_EQ(holder->state().code, "TOKEN-1");
    EXPECT_EQ(holder->state().session->sessionId, "s1");
    // The code could be right while polling followed the wrong session, so one more poll is let
    // through and its id checked.
    pass(LiveSessionBloc::pollIntervalMs);
    EXPECT_FALSE(polledIds.contains("old"));
}

TEST_F(LiveSessionBlocTest, TheTimeLeftComesFromTheClosingTimeOrElseFromAPoll)
{
    // A closing time that cannot be read still keeps the poll's 999 out, and the time stays at its
    // initial 0. With no closing time, the 999 stands unchanged after a second, as it is renewed
    // by polls and not counted down here.
    const struct
    {
        const char *what;
        std::optional<QString> closesAt;
        qint64 remaining;
    } cases[] = {
        { "no closing time: the poll's time left", std::nullopt, 999 },
        { "an unreadable closing time: unchanged", QString("soon"), 0 },
        { "a closing time in the past", QString("2026-01-15T07:00:00Z"), 0 },
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        startReply = QJsonObject { { "session_id", "s1" }, { "session_token", "T" } };
        if (item.closesAt)
            startReply = QJsonObject { { "session_id", "s1" }, { "session_token", "T" },
                { "closes_at", *item.closesAt } };
        // Each case gets a new holder, so no remaining time is carried over from the case before.
        auto holder = startedForGroup();
        pass(1000);
        EXPECT_EQ(holder->state().remainingSeconds, item.remaining);
    }
}

TEST_F(LiveSessionBlocTest, WithoutASessionOnTheBackendNothingIsPolledOrCounted)
{
    const struct
    {
        const char *what;
        bool online;
    } cases[] = { { "the backend refuses to start", true }, { "offline", false } };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        startReply = FakeReply::error(400, "P0001", "Group has no students");
        TestEnvironment::setOnline(item.online);
        polledIds.clear();
        auto holder = startedForGroup();
        EXPECT_EQ(holder->state().step, standIn);
        EXPECT_EQ(holder->state().code, "");
        EXPECT_TRUE(holder->state().session->standIn);
        // Ten seconds cover two poll intervals, enough for a poll to show up if one were running.
        pass(10'000);
        EXPECT_TRUE(polledIds.isEmpty());
        EXPECT_EQ(holder->state().remainingSeconds, 0);
    }
}

TEST_F(LiveSessionBlocTest, AFailedPollKeepsTheLastFiguresAndSaysSoOnTheConsole)
{
    startAnswers(3600);
    auto holder = startedForGroup();
    // Figures from the successful first poll. Neither failing poll may replace them or stop the
    // session.
    const std::optional<LiveSessionStatus> before = holder->state().status;
    const struct
    {
        const char *what;
        std::optional<QString> error;
        QJsonObject answer;
        const char *console;
    } cases[] = {
        { "the backend refuses", QString("session expired"), {}, "session expired" },
        { "a figure of another kind", std::nullopt, QJsonObject { { "present_count", "many" } },
            "present_count" },
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        // Cleared for each case, so the line found below was written by this case's poll.
        console.clear();
        statusError = item.error;
        statusAnswer = item.answer;
        pass(LiveSessionBloc::pollIntervalMs);
        waitUntil([&] { return !console.linesStartingWith("Error refreshing status: ").isEmpty(); });
        EXPECT_TRUE(console.linesStartingWith("Error refreshing status: ").first().contains(item.console));
        EXPECT_EQ(holder->state().status, before);
        EXPECT_EQ(holder->state().step, running);
    }
}

TEST_F(LiveSessionBlocTest, EndingSucceedsOnceOrSaysWhyAndKeepsTheSessionOpen)
{
    const struct
    {
        const char *what;
        bool online;
        bool startRefused;
        std::optional<QString> endError;
        // The failure's text after "فشل: ".
        QString why;
        QStringList ended;
    } cases[] = {
        { "the backend refuses", true, false, QString("Session already closed"),
            "رفض الخادم هذا الطلب، وسببه مكتوب في سجل النظام.", { "s1" } },
        { "offline", false, false, std::nullopt, "يجب توفر اتصال بالإنترنت لتعديل البيانات", {} },
        { "no session was started", true, true, std::nullopt, "لا توجد جلسة نشطة", {} },
    };
    // The session is started while online and the connection is changed afterwards, so the offline
    // case has a real session that it cannot end.
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        startAnswers(3600);
        if (item.startRefused)
            startReply = FakeReply::error(400, "P0001", "no");
        auto holder = startedForGroup();
        TestEnvironment::setOnline(item.online);
        endError = item.endError;
        endedIds.clear();
        failures.clear();
        holder->add(EndLiveSession {});
        waitUntil([&] { return !failures.isEmpty(); });
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.first().startsWith("فشل: ")) << failures.first().toStdString();
        EXPECT_TRUE(failures.first().contains(item.why)) << failures.first().toStdString();
        // Only the refusal comes from the backend. Offline and without a session, the holder gives
        // up before sending a request.
        EXPECT_EQ(endedIds, item.ended);
        // A failed end leaves the session open, and clearing the ending flag allows another
        // attempt.
        EXPECT_NE(holder->state().step, ended);
        EXPECT_FALSE(holder->state().ending);
        // The next round starts a session again and needs the connection for it.
        TestEnvironment::setOnline(true);
    }

    // Ended: the page gives way and nothing is polled any more.
    startAnswers(3600);
    endError.reset();
    endedIds.clear();
    auto holder = startedForGroup();
    holder->add(EndLiveSession {});
    holder->add(EndLiveSession {});
    waitUntil([&] { return holder->state().step == ended; });
    EXPECT_EQ(endedIds, QStringList { "s1" }) << "a second press while ending sends nothing";
    const qsizetype polls = polledIds.size();
    // Twenty seconds would have brought four polls from a session still running.
    pass(20'000);
    EXPECT_EQ(polledIds.size(), polls);
}

TEST_F(LiveSessionBlocTest, AGivenSessionRenewsItsCodeAndShowsNothingBeforeItsFirstFigures)
{
    codes = QStringList { "CODE-A", "CODE-B", "CODE-C" };
    // Makes the first poll fail, so the code arrives without figures and the holder still counts
    // as loading.
    statusError = "not yet";
    auto holder = holderFor(LiveSessionBloc::ForSession { "s7" });
    holder->add(StartLiveSession {});
    waitUntil([&] { return holder->state().code.has_value() && !polledIds.isEmpty(); });
    EXPECT_EQ(holder->state().code, "CODE-A");
    EXPECT_TRUE(holder->state().isLoading());
    EXPECT_FALSE(console.linesStartingWith("Error fetching status: ").isEmpty());
    EXPECT_EQ(startCalls(), 0) << "a given session is not started again";

    statusError.reset();
    pass(LiveSessionBloc::pollIntervalMs);
    waitUntil([&] { return !holder->state().isLoading(); });
    EXPECT_EQ(holder->state().step, running);
    EXPECT_EQ(holder->state().status->presentCount, 2);
    EXPECT_EQ(polledIds.last(), "s7");
    EXPECT_EQ(holder->state().code, "CODE-A");

    // One poll interval has already passed, so this adds the rest of the code interval and the
    // next code falls due.
    pass(LiveSessionBloc::codeIntervalMs - LiveSessionBloc::pollIntervalMs);
    waitUntil([&] { return holder->state().code == "CODE-B"; });

    // A refresh asks for both now; the rhythm stays.
    const qsizetype polls = polledIds.size();
    // Fetches CODE-C and one more poll without any test time passing.
    holder->add(RefreshLiveSession {});
    waitUntil([&] { return holder->state().code == "CODE-C" && polledIds.size() == polls + 1; });
    EXPECT_EQ(codeRequests, 3);
    pass(LiveSessionBloc::codeIntervalMs);
    // One code interval after the refresh brings exactly one more request. A refresh that started
    // a second timer would bring more.
    EXPECT_EQ(codeRequests, 4);
}

TEST_F(LiveSessionBlocTest, AGivenSessionOfflineShowsTheStandInFiguresAndALocalCode)
{
    TestEnvironment::setOnline(false);
    // Test time moves only when told to, so the time taken here is exactly the one built into the
    // local code.
    const qint64 now = clock->now().toMSecsSinceEpoch();
    auto holder = holderFor(LiveSessionBloc::ForSession { "s1" });
    holder->add(StartLiveSession {});
    waitUntil([&] { return !holder->state().isLoading() && holder->state().code.has_value(); });
    EXPECT_EQ(holder->state().code, "SESSION:s1:" + QString::number(now));
    EXPECT_TRUE(holder->state().status->offline);
    EXPECT_EQ(holder->state().status->presentCount, 0);
    pass(LiveSessionBloc::codeIntervalMs);
    // The local code is renewed in the same rhythm as the backend's: 15,000 ms later it carries
    // the later time.
    waitUntil([&] { return holder->state().code == "SESSION:s1:" + QString::number(now + 15'000); });
}

TEST_F(LiveSessionBlocTest, AHolderThatIsGoneTakesNoLateAnswerAndStopsItsTimers)
{
    startAnswers(3600);
    auto holder = startedForGroup();
    // A poll is under way when the page closes.
    clock->advance(LiveSessionBloc::pollIntervalMs);
    holder.reset();
    // Lets the late answer come in after the holder is gone, which must have no effect on
    // anything.
    ASSERT_TRUE(FakeBackendClient::waitForAnswers());
    QTest::qWait(20);
    const qsizetype polls = polledIds.size();
    // Thirty seconds span several poll intervals; an unchanged count shows that the timers went
    // with the holder.
    pass(30'000);
    EXPECT_EQ(polledIds.size(), polls);
    EXPECT_TRUE(endedIds.isEmpty()) << "closing does not end the session";
}
