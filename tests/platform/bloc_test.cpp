/*
 * Pins down in which order a Bloc runs events that overlap, and when it announces a state. A small
 * bloc writes each step of its handlers into a log held in its state, so comparing the log
 * compares the order. Time is a test clock's, so loads overlap by exact amounts and no test really
 * waits.
 */
#include "platform/bloc.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

struct Load
{
    QString name;
    qint64 ms;
};
struct Reset
{
};
// Appends its name at once, without waiting.
struct Mark
{
    QString name;
};
using CounterEvent = std::variant<Load, Reset, Mark>;

// The defaulted comparison makes two states with the same log equal, and an equal state following
// another is not announced.
struct CounterState
{
    QStringList log;
    bool operator==(const CounterState &) const = default;
};

class RecordingBloc final : public Bloc<CounterEvent, CounterState>
{
public:
    explicit RecordingBloc(EventPolicy policy, EventPolicy markPolicy = EventPolicy::Concurrent)
        : Bloc(CounterState {})
    {
        // The event is moved into the coroutine's own parameter, so it is still there after the
        // delay.
        on<Load>([this](Load event) { return onLoad(std::move(event)); }, policy);
        on<Reset>([this](Reset) { return onReset(); });
        on<Mark>([this](Mark event) { return onMark(std::move(event)); }, markPolicy);
    }

private:
    QCoro::Task<> onLoad(Load event)
    {
        // The state is read afresh for each of the two steps, so lines that other handlers add
        // during the delay are kept.
        emitState({ state().log + QStringList { "start " + event.name } });
        co_await Async::delay(event.ms);
        emitState({ state().log + QStringList { "end " + event.name } });
    }
    QCoro::Task<> onReset()
    {
        emitState(CounterState {});
        co_return;
    }
    QCoro::Task<> onMark(Mark event)
    {
        emitState({ state().log + QStringList { "mark " + event.name } });
        co_return;
    }
};

} // namespace

TEST(Bloc, RunsEventsByItsPolicy)
{
    const struct
    {
        const char *name;
        EventPolicy policy;
        QStringList expected;
    } cases[] = {
        { "concurrent: the short second load ends first", EventPolicy::Concurrent,
            { "start a", "start b", "end b", "end a" } },
        { "sequential: the second waits for the first", EventPolicy::Sequential,
            { "start a", "end a", "start b", "end b" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        RecordingBloc bloc(c.policy);
        bloc.add(Load { "a", 1000 });
        bloc.add(Load { "b", 100 });
        // Concurrently, b ends at 100 ms and a at 1000. Sequentially, b starts at 1000 and ends at
        // 1100. Both are well within 5000.
        clock->advance(5000);
        EXPECT_EQ(bloc.state().log, c.expected);
    }
}

// Sequential queues events of one type only, while types registered as Serial share one queue. So
// the mark runs during load a in the first case and after its end in the second.
TEST(Bloc, RunsSerialEventsOfEveryTypeOneAtATimeInArrivalOrder)
{
    const struct
    {
        const char *name;
        EventPolicy loadPolicy;
        EventPolicy markPolicy;
        QStringList expected;
    } cases[] = {
        { "a sequential load lets a mark of another type pass", EventPolicy::Sequential,
            EventPolicy::Concurrent, { "start a", "mark m", "end a", "start b", "end b" } },
        { "serial: the mark waits for the load before it, the next load for the mark", EventPolicy::Serial,
            EventPolicy::Serial, { "start a", "end a", "mark m", "start b", "end b" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        RecordingBloc bloc(c.loadPolicy, c.markPolicy);
        bloc.add(Load { "a", 1000 });
        bloc.add(Mark { "m" });
        bloc.add(Load { "b", 100 });
        clock->advance(5000);
        EXPECT_EQ(bloc.state().log, c.expected);
    }
}

TEST(Bloc, AnnouncesChangesOnlyAndIgnoresEventsOnceClosed)
{
    ScopedTestClock clock;
    RecordingBloc bloc(EventPolicy::Concurrent);
    int changes = 0;
    QObject::connect(&bloc, &StateHolderBase::stateChanged, [&] { ++changes; });

    bloc.add(Reset {});
    bloc.add(Reset {});
    // The first reset is announced although it equals the initial state; only the second is
    // dropped.
    EXPECT_EQ(changes, 1) << "an equal state is announced once";

    bloc.add(Load { "late", 100 });
    EXPECT_EQ(changes, 2);
    // The load has written its start and is in its delay. Neither its end nor the later event may
    // reach the log.
    bloc.close();
    clock->advance(100);
    bloc.add(Load { "after close", 0 });
    EXPECT_EQ(bloc.state().log, QStringList { "start late" });
}
