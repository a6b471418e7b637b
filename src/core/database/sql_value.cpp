/*
 * Turns a stored value into a whole number, a real or a text by switching on the kind it holds, so
 * a caller can ask for one form whatever was stored.
 */
#include "core/database/sql_value.h"

qint64 SqlValue::toInteger() const
{
    switch (type()) {
    case Type::Null:
        return 0;
    case Type::Integer:
        return std::get<qint64>(m_value);
    case Type::Real:
        return qint64(std::get<double>(m_value));
    case Type::Text:
        return std::get<QString>(m_value).trimmed().toLongLong();
    }
    return 0;
}

double SqlValue::toReal() const
{
    switch (type()) {
    case Type::Null:
        return 0.0;
    case Type::Integer:
        return double(std::get<qint64>(m_value));
    case Type::Real:
        return std::get<double>(m_value);
    case Type::Text:
        return std::get<QString>(m_value).trimmed().toDouble();
    }
    return 0.0;
}

QString SqlValue::toText() const
{
    switch (type()) {
    case Type::Null:
        return QString();
    case Type::Integer:
        return QString::number(std::get<qint64>(m_value));
    case Type::Real:
        // Seventeen significant digits let a finite double be read back from its text unchanged;
        // 0.1 becomes "0.10000000000000001".
        return QString::number(std::get<double>(m_value), 'g', 17);
    case Type::Text:
        return std::get<QString>(m_value);
    }
    return QString();
}
