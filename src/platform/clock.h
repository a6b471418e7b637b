#pragma once

#include <QDateTime>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// Where the time comes from. The program uses the system clock; tests install a TestClock and move
// time forward by hand, so periods and time limits run on virtual time and no test sleeps.
class Clock
{
public:
    using TimerId = std::uint64_t;

    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Calls callback once, after `ms` milliseconds; cancel() stops it.
    virtual TimerId schedule(qint64 ms, std::function<void()> callback) = 0;
    virtual void cancel(TimerId id) = 0;

    static Clock &instance();
    // Installs a clock (tests); nullptr restores the system clock. The caller keeps ownership.
    static void setInstance(Clock *clock);
    // Changes whenever another clock is installed; a timer armed on an older clock no longer
    // touches it (it may be gone).
    static std::uint64_t epoch();
};

class SystemClock final : public Clock
{
public:
    SystemClock();
    ~SystemClock() override;
    QDateTime now() const override;
    TimerId schedule(qint64 ms, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    std::unique_ptr<QObject> m_context;
    std::map<TimerId, QObject *> m_timers;
    TimerId m_nextId = 1;
};

// A clock that stands still until advance() moves it; due timers fire in time order.
class TestClock final : public Clock
{
public:
    explicit TestClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    QDateTime now() const override { return m_now; }
    TimerId schedule(qint64 ms, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    void setNow(QDateTime now) { m_now = std::move(now); }
    // Moves time forward by `ms`, firing every timer that falls due on the way (also timers that
    // the fired callbacks schedule inside the window). Pending Qt events are processed after each.
    void advance(qint64 ms);
    int pendingTimers() const { return int(m_timers.size()); }

private:
    struct Pending
    {
        QDateTime due;
        std::uint64_t order;
        std::function<void()> callback;
    };
    QDateTime m_now;
    std::map<TimerId, Pending> m_timers;
    TimerId m_nextId = 1;
};

// Installs a TestClock for the lifetime of the object (tests).
class ScopedTestClock final
{
public:
    explicit ScopedTestClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
    ~ScopedTestClock();
    TestClock &operator*() { return m_clock; }
    TestClock *operator->() { return &m_clock; }

private:
    TestClock m_clock;
};

// A single-shot or repeating timer on Clock::instance(), for periodic work (sync every 300 s,
// connectivity every 30 s) that tests drive with TestClock::advance.
class ClockTimer final : public QObject
{
    Q_OBJECT
public:
    explicit ClockTimer(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~ClockTimer() override;

    void start(qint64 ms, bool repeating);
    void stop();
    bool isActive() const { return m_id != 0; }
    qint64 interval() const { return m_interval; }

signals:
    void timeout();

private:
    void arm();

    Clock::TimerId m_id = 0;
    qint64 m_interval = 0;
    bool m_repeating = false;
    Clock *m_clock = nullptr;
    std::uint64_t m_epoch = 0;
};
