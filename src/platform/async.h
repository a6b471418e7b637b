#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/signal_wait.h"

// Thrown by Async::withTimeout when the work did not finish in time.
class TimeoutException : public std::runtime_error
{
public:
    explicit TimeoutException(const std::string &what = "TimeoutException: the operation timed out")
        : std::runtime_error(what)
    {
    }
};

namespace Async {

using ErrorHook = std::function<void(std::exception_ptr)>;

// The asynchronous-error hook: where an exception escaping work started without awaiting goes.
void setErrorHook(ErrorHook hook);
void reportError(std::exception_ptr error);

namespace detail {

class Signal final : public QObject
{
    Q_OBJECT
signals:
    void done();
};

template<typename T> struct Race
{
    Signal signal;
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
};

template<> struct Race<void>
{
    Signal signal;
    std::exception_ptr error;
    bool finished = false;
};

} // namespace detail

// Starts work without awaiting it; the task stays alive until it ends and an escaping exception
// reaches the asynchronous-error hook.
template<typename T> void start(QCoro::Task<T> task)
{
    [](QCoro::Task<T> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            reportError(std::current_exception());
        }
    }(std::move(task));
}

// Waits `ms` milliseconds on the clock (virtual time under a TestClock).
QCoro::Task<> delay(qint64 ms);
// Waits `ms` milliseconds on the clock for `owner` and answers true; answers false at once instead
// when the owner is destroyed (also inside its destructor) or the program's waits end, so that a
// retry or a pause never holds its work past the object it serves. The caller must not touch
// the owner after false.
QCoro::Task<bool> delay(qint64 ms, QObject *owner);

// Awaits `task` for at most `ms` milliseconds, then throws TimeoutException (or `onTimeout`'s
// exception). The late reply is abandoned: it still finishes, and its result is dropped.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, qint64 ms, std::exception_ptr onTimeout = nullptr)
{
    auto race = std::make_shared<detail::Race<T>>();
    [](QCoro::Task<T> running, std::shared_ptr<detail::Race<T>> state) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(running);
            else
                state->value.emplace(co_await std::move(running));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finished = true;
        emit state->signal.done();
    }(std::move(task), race);

    if (!race->finished) {
        ClockTimer timer;
        QObject::connect(&timer, &ClockTimer::timeout, &race->signal, &detail::Signal::done);
        timer.start(ms, false);
        // Ended with the program's waits too: what the work gave by then is taken as it stands.
        co_await untilSignal(&race->signal, &detail::Signal::done);
    }
    if (!race->finished) {
        if (onTimeout)
            std::rethrow_exception(onTimeout);
        throw TimeoutException();
    }
    if (race->error)
        std::rethrow_exception(race->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*race->value);
}

} // namespace Async
