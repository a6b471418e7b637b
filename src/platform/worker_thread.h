#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs work on a worker thread of Qt's pool and gives its result, or throws what it threw, on the
// awaiting thread as it was thrown (QtConcurrent alone would wrap it in QUnhandledException). The
// work and what it captured are let go on the worker. The work must touch nothing the awaiting
// thread uses meanwhile.
namespace WorkerThread {

template<typename Work> QCoro::Task<std::invoke_result_t<Work>> run(Work work)
{
    using Result = std::invoke_result_t<Work>;
    // Named futures: GCC destroys a temporary one's task twice when it is awaited in place.
    if constexpr (std::is_void_v<Result>) {
        QFuture<std::exception_ptr> running
            = QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
                  try {
                      work();
                      return nullptr;
                  } catch (...) {
                      return std::current_exception();
                  }
              });
        const std::exception_ptr failure = co_await running;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        struct Outcome
        {
            std::optional<Result> value;
            std::exception_ptr failure;
        };
        QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)] {
            Outcome out;
            try {
                out.value.emplace(work());
            } catch (...) {
                out.failure = std::current_exception();
            }
            return out;
        });
        Outcome outcome = co_await running;
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return std::move(*outcome.value);
    }
}

} // namespace WorkerThread
