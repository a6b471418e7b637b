#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "support/real_time_limit.h"

// Runs a task to its end in a nested event loop (tests only): its value comes back, its exception
// is rethrown, and a task that is still running after `deadlineMs` of real time fails the wait, so
// a hang fails fast instead of stalling the suite.
template<typename T> T await(QCoro::Task<T> task, int deadlineMs = RealTimeLimit::of(10'000))
{
    struct Outcome
    {
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value {};
        QEventLoop loop;
    };
    auto outcome = std::make_shared<Outcome>();
    [](QCoro::Task<T> running, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(running);
            else
                out->value.emplace(co_await std::move(running));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        out->loop.quit();
    }(std::move(task), outcome);

    if (!outcome->done) {
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &outcome->loop, &QEventLoop::quit);
        deadline.start(deadlineMs);
        outcome->loop.exec();
    }
    if (!outcome->done)
        throw std::runtime_error("the task did not finish before the test's deadline");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// The exception a task ends with, or none when it ends normally.
template<typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
