/*
 * Gives the models one field-by-field comparison and one matching hash over tuples of references.
 * equalFields and hashFields walk the tuple and hand each field to fieldEquals or fieldHash, whose
 * overloads pick out the types that need their own treatment. The two sides must agree: fields
 * that compare equal have to hash alike.
 */
#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QList>

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// Equality and hashing of the models over the fields each type names. Date-times compare by
// instant and by whether they are UTC; reals by value; lists element by element.
namespace ValueEquality {

template<typename T> bool fieldEquals(const T &a, const T &b)
{
    return a == b;
}

// QDateTime's own == looks at the instant alone, so 12:00 UTC equals 14:00 at UTC+2; the second
// test tells them apart.
inline bool fieldEquals(const QDateTime &a, const QDateTime &b)
{
    return a == b && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

inline bool fieldEquals(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Both are set or both empty by now, so an empty a means equal.
    return !a || fieldEquals(*a, *b);
}

// The shifts of the seed make the order of the fields count.
inline std::size_t combine(std::size_t seed, std::size_t hash)
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template<typename T> std::size_t fieldHash(const T &value)
{
    if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool>)
        return qHash(int(value));
    else
        return qHash(value);
}

inline std::size_t fieldHash(const QDateTime &value)
{
    return combine(qHash(value.toMSecsSinceEpoch()), value.timeSpec() == Qt::UTC ? 1 : 0);
}

// Mixing with 1 keeps a present value whose own hash is 0 apart from none.
template<typename T> std::size_t fieldHash(const std::optional<T> &value)
{
    return value ? combine(1, fieldHash(*value)) : 0;
}

template<typename T> std::size_t fieldHash(const QList<T> &values)
{
    std::size_t hash = std::size_t(values.size());
    for (const T &value : values)
        hash = combine(hash, fieldHash(value));
    return hash;
}

template<typename... Fields>
bool equalFields(const std::tuple<const Fields &...> &a, const std::tuple<const Fields &...> &b)
{
    // The fold stops at the first pair that differs.
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return (fieldEquals(std::get<I>(a), std::get<I>(b)) && ...);
    }
    (std::index_sequence_for<Fields...> {});
}

template<typename... Fields>
std::size_t hashFields(const std::tuple<const Fields &...> &fields, std::size_t seed)
{
    std::size_t hash = seed;
    std::apply([&](const auto &...field) { ((hash = combine(hash, fieldHash(field))), ...); }, fields);
    return hash;
}

} // namespace ValueEquality
