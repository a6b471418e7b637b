#pragma once

#include <QString>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

template<typename T> struct IsOptional : std::false_type
{
};
template<typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};
template<typename T> inline constexpr bool isOptional = IsOptional<std::remove_cvref_t<T>>::value;

// One member of a partial row: absent (the write leaves the column alone), null, or a value.
// Assigning a value or std::nullopt sets it: `changes.status = "active"; changes.email = std::nullopt;`
template<typename T> class Field final
{
public:
    Field() = default;
    Field(std::nullopt_t)
        : m_state(State::Null)
    {
    }
    template<typename U>
    requires(
        std::constructible_from<T,
            U &&> && !isOptional<U> && !std::same_as<std::remove_cvref_t<U>, Field> && !std::same_as<std::remove_cvref_t<U>, std::nullopt_t>)
        Field(U &&value)
        : m_state(State::Value)
        , m_value(std::forward<U>(value))
    {
    }
    // An optional value: set when it holds one, null when it does not.
    Field(const std::optional<T> &value)
        : m_state(value ? State::Value : State::Null)
        , m_value(value)
    {
    }

    static Field absent() { return Field(); }
    static Field null() { return Field(std::nullopt); }

    bool isAbsent() const { return m_state == State::Absent; }
    bool isPresent() const { return m_state != State::Absent; }
    bool isNull() const { return m_state == State::Null; }
    bool hasValue() const { return m_state == State::Value; }
    // The value; throws std::logic_error when the member is absent or null.
    const T &value() const
    {
        if (!hasValue())
            throw std::logic_error("the partial-row member holds no value");
        return *m_value;
    }

    bool operator==(const Field &other) const = default;

private:
    enum class State {
        Absent,
        Null,
        Value,
    };
    State m_state = State::Absent;
    std::optional<T> m_value;
};
