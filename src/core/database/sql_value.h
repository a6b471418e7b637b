#pragma once

#include <QString>

#include <variant>

// One value bound to or read from an SQLite statement: null, a whole number, a real or a text.
class SqlValue final
{
public:
    enum class Type {
        Null,
        Integer,
        Real,
        Text,
    };

    SqlValue() = default;
    SqlValue(std::nullptr_t) { }
    SqlValue(int value)
        : m_value(qint64(value))
    {
    }
    SqlValue(qint64 value)
        : m_value(value)
    {
    }
    SqlValue(double value)
        : m_value(value)
    {
    }
    SqlValue(QString value)
        : m_value(std::move(value))
    {
    }
    SqlValue(const char *value)
        : m_value(QString::fromUtf8(value))
    {
    }
    // A boolean has no stored form of its own; the column kinds decide it.
    SqlValue(bool) = delete;

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }

    // SQLite's own conversions: a real read as a whole number is cut towards zero, a text read as a
    // number takes its leading number, a null reads as 0 or the empty text.
    qint64 toInteger() const;
    double toReal() const;
    QString toText() const;

    bool operator==(const SqlValue &other) const = default;

private:
    std::variant<std::monostate, qint64, double, QString> m_value;
};
