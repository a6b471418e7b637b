/*
 * Provides the program's time and timers through one replaceable clock. ClockTimer schedules its
 * callback on whichever clock is installed when it is armed and remembers that clock with its
 * epoch, so it can later tell whether cancelling may still touch it. SystemClock hands the waiting
 * to QTimer, while TestClock keeps pending callbacks in a map and runs them only when advance()
 * moves its time.
 */
#include "platform/clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

Clock *&installedClock()
{
    static Clock *clock = nullptr;
    return clock;
}

// Raised by each setInstance call, so a timer can notice a replacement even if a new clock has the
// old one's address.
std::uint64_t &clockEpoch()
{
    static std::uint64_t epoch = 1;
    return epoch;
}

Clock &systemClock()
{
    // Never destroyed: objects that the process's statics own stop their timers after main() has
    // returned, and a clock destroyed before them would be touched after its end.
    static auto *system = new SystemClock;
    return *system;
}

} // namespace

Clock &Clock::instance()
{
    if (installedClock())
        return *installedClock();
    return systemClock();
}

void Clock::setInstance(Clock *clock)
{
    installedClock() = clock;
    ++clockEpoch();
}

std::uint64_t Clock::epoch()
{
    return clockEpoch();
}

SystemClock::SystemClock()
    : m_context(std::make_unique<QObject>())
{
}

SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

Clock::TimerId SystemClock::schedule(qint64 ms, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(m_context.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, m_context.get(), [this, id, timer, callback] {
        // Forgotten before the callback runs, so cancelling this id from inside it finds nothing.
        m_timers.erase(id);
        timer->deleteLater();
        callback();
    });
    m_timers[id] = timer;
    // QTimer takes an int here, so a negative wait becomes 0 and a longer one is cut to the
    // largest int.
    timer->start(int(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    // The deletion waits for the event loop, so stop() is what keeps the timer from firing until
    // then.
    it->second->deleteLater();
    static_cast<QTimer *>(it->second)->stop();
    m_timers.erase(it);
}

TestClock::TestClock(QDateTime start)
    : m_now(std::move(start))
{
}

Clock::TimerId TestClock::schedule(qint64 ms, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    m_timers[id] = Pending { m_now.addMSecs(std::max<qint64>(ms, 0)), id, std::move(callback) };
    return id;
}

void TestClock::cancel(TimerId id)
{
    m_timers.erase(id);
}

// Runs due callbacks one by one in time order, including those scheduled on the way. With a
// repeating 100 ms timer, advance(250) fires it at 100 and 200, then leaves the time at 250.
void TestClock::advance(qint64 ms)
{
    const QDateTime end = m_now.addMSecs(ms);
    QCoreApplication::processEvents();
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due > end)
                continue;
            // Timers due at the same moment run in the order they were scheduled.
            if (next == m_timers.end() || it->second.due < next->second.due
                || (it->second.due == next->second.due && it->second.order < next->second.order))
                next = it;
        }
        if (next == m_timers.end())
            break;
        // Time moves to the due moment first, so a callback that schedules again counts from
        // there.
        m_now = next->second.due;
        auto callback = std::move(next->second.callback);
        // Removed before the call, because the callback may itself change the map.
        m_timers.erase(next);
        callback();
        QCoreApplication::processEvents();
    }
    m_now = end;
    QCoreApplication::processEvents();
}

ScopedTestClock::ScopedTestClock(QDateTime start)
    : m_clock(std::move(start))
{
    Clock::setInstance(&m_clock);
}

ScopedTestClock::~ScopedTestClock()
{
    // Runs before m_clock is destroyed, so instance() never returns a clock that is gone.
    Clock::setInstance(nullptr);
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::start(qint64 ms, bool repeating)
{
    stop();
    m_interval = ms;
    m_repeating = repeating;
    arm();
}

void ClockTimer::stop()
{
    // A timer armed on a clock that was replaced since may not touch it (a test's clock may be
    // gone); the system clock never goes, and its timer would otherwise fire into this object.
    if (m_id != 0 && m_clock && (m_epoch == Clock::epoch() || m_clock == &systemClock()))
        m_clock->cancel(m_id);
    m_id = 0;
    m_clock = nullptr;
}

void ClockTimer::arm()
{
    m_clock = &Clock::instance();
    m_epoch = Clock::epoch();
    m_id = m_clock->schedule(m_interval, [this] {
        // This id is spent, so a later stop() must not cancel it.
        m_id = 0;
        // Armed again before the signal, so a slot that calls stop() also ends the repetition.
        if (m_repeating)
            arm();
        emit timeout();
    });
}
