#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// How an operation failed: the message a user sees or a log keeps, and what was caught, if
// anything. The inventory also uses it alone as the failure side of its answers.
class Failure final
{
public:
    explicit Failure(QString message, std::exception_ptr exception = nullptr,
        std::optional<QString> stackTrace = std::nullopt)
        : m_message(std::move(message))
        , m_exception(std::move(exception))
        , m_stackTrace(std::move(stackTrace))
    {
    }

    const QString &message() const { return m_message; }
    const std::exception_ptr &exception() const { return m_exception; }
    const std::optional<QString> &stackTrace() const { return m_stackTrace; }

private:
    QString m_message;
    std::exception_ptr m_exception;
    std::optional<QString> m_stackTrace;
};

template<typename T> struct Success
{
    T value;
};

template<> struct Success<void>
{
};

// The outcome of an operation that reports failure without throwing: a Success of T or a Failure.
// Results are not compared: two outcomes with equal contents are still two outcomes.
template<typename T = void> class Result final
{
public:
    Result(Success<T> success)
        : m_outcome(std::move(success))
    {
    }
    Result(Failure failure)
        : m_outcome(std::move(failure))
    {
    }

    bool isSuccess() const { return std::holds_alternative<Success<T>>(m_outcome); }
    bool isFailure() const { return !isSuccess(); }

    // Only for a success.
    template<typename U = T>
    requires(!std::is_void_v<U>) const U &value() const { return std::get<Success<T>>(m_outcome).value; }

    // Only for a failure.
    const Failure &failure() const { return std::get<Failure>(m_outcome); }

    // A success runs `onValue` with the value (with nothing for Result<void>) and gives its answer;
    // a failure runs `onFailure` with the message and gives nothing.
    template<typename OnValue, typename OnFailure> auto when(OnValue onValue, OnFailure onFailure) const
    {
        using Answer = std::remove_cvref_t<decltype(callWithValue(onValue))>;
        if constexpr (std::is_void_v<Answer>) {
            if (isSuccess())
                callWithValue(onValue);
            else
                onFailure(failure().message());
        } else {
            if (isSuccess())
                return std::optional<Answer>(callWithValue(onValue));
            onFailure(failure().message());
            return std::optional<Answer>();
        }
    }

private:
    template<typename F> decltype(auto) callWithValue(F &onValue) const
    {
        if constexpr (std::is_void_v<T>)
            return onValue();
        else
            return onValue(std::get<Success<T>>(m_outcome).value);
    }

    std::variant<Success<T>, Failure> m_outcome;
};
