#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// The names of an enumeration's values, in declaration order. Each enumeration of the models
// specialises it with `type` (its own name) and `names`; a value's name is its text form on the
// wire, in caches and in the local tables.
template<typename E> struct EnumNames;

// The value's name, exactly as declared ("vodafoneCash").
template<typename E> QString enumName(E value)
{
    return QString::fromLatin1(EnumNames<E>::names[std::size_t(value)]);
}

// The form used in messages: the enumeration's name, a full stop and the value's name
// ("SessionStatus.cancelled").
template<typename E> QString enumText(E value)
{
    return QString::fromLatin1(EnumNames<E>::type) + QLatin1Char('.') + enumName(value);
}

// The value's position in declaration order.
template<typename E> int enumIndex(E value)
{
    return int(value);
}

// Every value, in declaration order.
template<typename E> QList<E> enumValues()
{
    QList<E> values;
    for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        values.append(E(i));
    return values;
}

// The value whose name is exactly `name` (case included), or none.
template<typename E> std::optional<E> enumFromName(QStringView name)
{
    for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i) {
        if (name == QLatin1String(EnumNames<E>::names[i]))
            return E(i);
    }
    return std::nullopt;
}
