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
using CounterEvent = std::variant<Load, Reset>;

struct CounterState
{
    QStringList log;
    bool operator==(const CounterState &) const = default;
};

class RecordingBloc final : public Bloc<CounterEvent, CounterState>
{
public:
    explicit RecordingBloc(EventPolicy policy) : Bloc(CounterState{})
    {
        on<Load>([this](Load event) { return onLoad(std::move(event)); }, policy);
        on<Reset>([this](Reset) { return onReset(); });
    }

private:
    QCoro::Task<> onLoad(Load event)
    {
        emitState({state().log + QStringList{"start " + event.name}});
        co_await Async::delay(event.ms);
        emitState({state().log + QStringList{"end " + event.name}});
    }
    QCoro::Task<> onReset()
    {
        emitState(CounterState{});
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
        {"concurrent: the short second load ends first", EventPolicy::Concurrent,
         {"start a", "start b", "end b", "end a"}},
        {"sequential: the second waits for the first", EventPolicy::Sequential,
         {"start a", "end a", "start b", "end b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestClock clock;
        RecordingBloc bloc(c.policy);
        bloc.add(Load{"a", 1000});
        bloc.add(Load{"b", 100});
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

    bloc.add(Reset{});
    bloc.add(Reset{});
    EXPECT_EQ(changes, 1) << "an equal state is announced once";

    bloc.add(Load{"late", 100});
    EXPECT_EQ(changes, 2);
    bloc.close();
    clock->advance(100);
    bloc.add(Load{"after close", 0});
    EXPECT_EQ(bloc.state().log, QStringList{"start late"});
}
