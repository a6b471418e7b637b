#include "platform/async.h"
#include "platform/clock.h"
#include "platform/signal_wait.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

TEST(TestClock, FiresTimersInTimeOrderOnVirtualTime)
{
    ScopedTestClock clock;
    QStringList fired;
    Clock::instance().schedule(3000, [&] { fired << "3s"; });
    Clock::instance().schedule(1000, [&] { fired << "1s"; });
    const auto cancelled = Clock::instance().schedule(2000, [&] { fired << "2s"; });
    Clock::instance().cancel(cancelled);

    clock->advance(999);
    EXPECT_TRUE(fired.isEmpty());
    clock->advance(5000);
    EXPECT_EQ(fired, (QStringList { "1s", "3s" }));
}

TEST(ClockTimer, RepeatsEveryPeriodUntilStopped)
{
    ScopedTestClock clock;
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++ticks; });
    timer.start(300'000, true);

    clock->advance(299'999);
    EXPECT_EQ(ticks, 0);
    clock->advance(1);
    EXPECT_EQ(ticks, 1);
    clock->advance(600'000);
    EXPECT_EQ(ticks, 3);
    timer.stop();
    clock->advance(600'000);
    EXPECT_EQ(ticks, 3);
}

TEST(ClockTimer, StoppedOnTheSystemClockAfterATestClockCameInItNeverFires)
{
    ClockTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ClockTimer::timeout, [&] { ++ticks; });
    timer.start(1, false);
    {
        // A test installs its clock while the timer runs on the system clock, as a service made
        // before the test's clock does.
        ScopedTestClock clock;
        timer.stop();
    }
    // A later timer of the system clock, installed again: once it fired, the stopped one would have.
    bool later = false;
    Clock::instance().schedule(20, [&] { later = true; });
    QElapsedTimer real;
    real.start();
    while (!later && real.elapsed() < 5'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(later);
    EXPECT_EQ(ticks, 0);
}

namespace {

QCoro::Task<int> answerAfter(qint64 ms, int value)
{
    co_await Async::delay(ms);
    co_return value;
}

QCoro::Task<int> failAfter(qint64 ms)
{
    co_await Async::delay(ms);
    throw std::runtime_error("boom");
}

} // namespace

TEST(AsyncTimeout, GivesTheAnswerInTimeAndAbandonsALateOne)
{
    ScopedTestClock clock;
    std::optional<int> answer;
    bool timedOut = false;
    auto run = [](qint64 workMs, std::optional<int> &out, bool &late) -> QCoro::Task<> {
        try {
            out = co_await Async::withTimeout(answerAfter(workMs, 42), 15'000);
        } catch (const TimeoutException &) {
            late = true;
        }
    };

    Async::start(run(10'000, answer, timedOut));
    clock->advance(10'000);
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(timedOut);

    answer.reset();
    Async::start(run(20'000, answer, timedOut));
    clock->advance(15'000);
    EXPECT_TRUE(timedOut);
    clock->advance(10'000);
    EXPECT_FALSE(answer.has_value()) << "the late reply is dropped";
}

TEST(AsyncTimeout, PassesTheWorksOwnFailureOn)
{
    ScopedTestClock clock;
    QString error;
    auto run = [](QString &out) -> QCoro::Task<> {
        try {
            co_await Async::withTimeout(failAfter(100), 1000);
        } catch (const std::runtime_error &e) {
            out = QString::fromUtf8(e.what());
        }
    };
    Async::start(run(error));
    clock->advance(100);
    EXPECT_EQ(error, "boom");
}

TEST(AsyncStart, SendsAnEscapingExceptionToTheHook)
{
    ScopedTestClock clock;
    QString reported;
    Async::setErrorHook([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reported = QString::fromUtf8(e.what());
        }
    });
    Async::start(failAfter(50));
    EXPECT_TRUE(reported.isEmpty());
    clock->advance(50);
    EXPECT_EQ(reported, "boom");
}

namespace {

class Emitter final : public QObject
{
    Q_OBJECT
signals:
    void happened();
};

} // namespace

// A wait for a signal ends: with the signal, from the event loop; at once when its object goes or
// the program's waits end, and a wait begun after that end does not wait at all.
TEST(AsyncUntilSignal, AnswersTheSignalOrEndsAtOnceWithItsObjectOrTheProgram)
{
    const struct
    {
        const char *name;
        std::function<void(std::unique_ptr<Emitter> &)> happen;
        bool answeredAtOnce;
        bool signalled;
    } cases[] = {
        { "the signal", [](std::unique_ptr<Emitter> &emitter) { emit emitter->happened(); }, false, true },
        { "the object goes", [](std::unique_ptr<Emitter> &emitter) { emitter.reset(); }, true, false },
        { "the program's waits end", [](std::unique_ptr<Emitter> &) { Async::endWaits(); }, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Async::resetWaits();
        auto emitter = std::make_unique<Emitter>();
        std::optional<bool> answer;
        Async::start([](Emitter *from, std::optional<bool> &out) -> QCoro::Task<> {
            out = co_await Async::untilSignal(from, &Emitter::happened);
        }(emitter.get(), answer));
        QCoreApplication::processEvents();
        ASSERT_FALSE(answer.has_value()) << "it waits";

        c.happen(emitter);
        EXPECT_EQ(answer.has_value(), c.answeredAtOnce);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer, c.signalled);
    }

    Emitter emitter;
    std::optional<bool> late;
    Async::start([](Emitter *from, std::optional<bool> &out) -> QCoro::Task<> {
        out = co_await Async::untilSignal(from, &Emitter::happened);
    }(&emitter, late));
    EXPECT_EQ(late, false) << "begun after the end";
    Async::resetWaits();
}

// A delay for an owner answers true once its time has passed on the clock, and false at once when
// its owner goes (the work after it must not touch the owner) or the program's waits end; one
// begun after that end does not wait at all. Either way the waiting work runs to its end.
TEST(AsyncDelayForAnOwner, WaitsItsTimeOrEndsAtOnceWithItsOwnerOrTheProgram)
{
    const struct
    {
        const char *name;
        std::function<void(TestClock &, std::unique_ptr<QObject> &)> happen;
        bool elapsed;
    } cases[] = {
        { "its time passes", [](TestClock &clock, std::unique_ptr<QObject> &) { clock.advance(1); }, true },
        { "the owner goes", [](TestClock &, std::unique_ptr<QObject> &owner) { owner.reset(); }, false },
        { "the program's waits end", [](TestClock &, std::unique_ptr<QObject> &) { Async::endWaits(); },
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Async::resetWaits();
        ScopedTestClock clock;
        auto owner = std::make_unique<QObject>();
        std::optional<bool> answer;
        bool ended = false;
        Async::start([](QObject *waiting, std::optional<bool> &out, bool &done) -> QCoro::Task<> {
            out = co_await Async::delay(2'000, waiting);
            done = true;
        }(owner.get(), answer, ended));
        clock->advance(1'999);
        ASSERT_FALSE(answer.has_value()) << "it waits its time";

        c.happen(*clock, owner);
        EXPECT_EQ(answer, c.elapsed);
        EXPECT_TRUE(ended);
        if (owner)
            EXPECT_TRUE(owner->children().isEmpty()) << "nothing of the wait stays with the owner";
    }

    Async::endWaits();
    QObject owner;
    std::optional<bool> late;
    Async::start([](QObject *waiting, std::optional<bool> &out) -> QCoro::Task<> {
        out = co_await Async::delay(2'000, waiting);
    }(&owner, late));
    EXPECT_EQ(late, false) << "begun after the end";
    Async::resetWaits();
}

// Whatever the work gave by the end of the program's waits is taken; work still running is
// abandoned as a late reply is.
TEST(AsyncTimeout, EndsWithTheProgramsWaits)
{
    ScopedTestClock clock;
    std::optional<int> answer;
    std::optional<int> late;
    bool timedOut = false;
    Async::start([](std::optional<int> &out, bool &abandoned) -> QCoro::Task<> {
        try {
            out = co_await Async::withTimeout(answerAfter(30'000, 7), 60'000);
        } catch (const TimeoutException &) {
            abandoned = true;
        }
    }(late, timedOut));
    // Its answer is in, but the resumption it queued would never run once the program ends.
    auto source = std::make_unique<Emitter>();
    Async::start([](Emitter *from, std::optional<int> &out) -> QCoro::Task<> {
        out = co_await Async::withTimeout(
            [](Emitter *ended) -> QCoro::Task<int> {
                co_await Async::untilSignal(ended, &Emitter::happened);
                co_return 42;
            }(from),
            60'000);
    }(source.get(), answer));
    source.reset();
    ASSERT_FALSE(answer.has_value());

    Async::endWaits();
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(answer, 42);
    clock->advance(30'000);
    EXPECT_FALSE(late.has_value()) << "the work still running is abandoned";
    Async::resetWaits();
}

#include "clock_and_async_test.moc"
