#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

#include "core/database/condition.h"
#include "core/database/sql_value.h"
#include "core/utils/epoch_seconds.h"

// The five kinds a column can have, and how each is stored:
//  text     TEXT     the text
//  integer  INTEGER  the number
//  real     REAL     the number
//  boolean  INTEGER  1 or 0, held there by a CHECK; 0 reads as false, anything else as true
//  date     INTEGER  whole seconds since 1970 UTC (the fraction dropped), read back as local time
enum class ColumnKind {
    Text,
    Integer,
    Real,
    Boolean,
    Date,
};

template<typename T> struct ColumnKindOf;
template<> struct ColumnKindOf<QString>
{
    static constexpr ColumnKind kind = ColumnKind::Text;
};
template<> struct ColumnKindOf<qint64>
{
    static constexpr ColumnKind kind = ColumnKind::Integer;
};
template<> struct ColumnKindOf<double>
{
    static constexpr ColumnKind kind = ColumnKind::Real;
};
template<> struct ColumnKindOf<bool>
{
    static constexpr ColumnKind kind = ColumnKind::Boolean;
};
template<> struct ColumnKindOf<QDateTime>
{
    static constexpr ColumnKind kind = ColumnKind::Date;
};

// The default "now": SQLite's own clock at each insert, in whole seconds since 1970 UTC.
inline constexpr const char *kDefaultNow = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// A column as the table statements and the checks see it.
struct ColumnInfo
{
    QString name;
    QString member;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    QString defaultSql;
    QString reference;

    // An insert must set it: it may not be null and has no default.
    bool isRequired() const { return !nullable && defaultSql.isEmpty(); }
    // "\"is_synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_synced\" IN (0, 1))"
    QString definition() const;
};

// The member name of a snake-case column: "parent_phone" -> "parentPhone".
QString memberNameOf(const QString &sqlName);

// How a read makes the dates of its rows. As local times by default, what a screen shows; or as
// the instants they are, in UTC, for a read of many rows of which few are shown: each new local time
// costs the C library's zone look-up (tens of thousands of sales dates on a large centre's first
// load), while an instant costs nothing. Such a reader shows them with toLocalTime().
enum class DateForm {
    local,
    instant,
};

// The stored form of a value of each kind, and the value read back from it.
template<typename T> SqlValue storedForm(const T &value)
{
    if constexpr (std::is_same_v<T, bool>)
        return SqlValue(qint64(value ? 1 : 0));
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.isValid() ? SqlValue(epochSecondsOf(value)) : SqlValue();
    else
        return SqlValue(value);
}

template<typename T> T fromStoredForm(const SqlValue &stored, DateForm dates = DateForm::local)
{
    if constexpr (std::is_same_v<T, bool>)
        return stored.toInteger() != 0;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return dates == DateForm::instant ? QDateTime::fromSecsSinceEpoch(stored.toInteger(), Qt::UTC)
                                          : localDateTimeOf(stored.toInteger());
    else if constexpr (std::is_same_v<T, qint64>)
        return stored.toInteger();
    else if constexpr (std::is_same_v<T, double>)
        return stored.toReal();
    else
        return stored.toText();
}

// How a value shows in the text form of a row.
QString displayForm(const QString &value);
QString displayForm(qint64 value);
QString displayForm(double value);
QString displayForm(bool value);
QString displayForm(const QDateTime &value);

// How a value shows in the JSON form of a row (dates as whole milliseconds since 1970).
QJsonValue jsonForm(const QString &value);
QJsonValue jsonForm(qint64 value);
QJsonValue jsonForm(double value);
QJsonValue jsonForm(bool value);
QJsonValue jsonForm(const QDateTime &value);

// A declared column: its SQL name, whether it may hold NULL, its default as SQL, and a reference
// clause. The value type T (QString, qint64, double, bool, QDateTime) gives the column's kind.
// Declared as constants of the table, e.g.
//   static constexpr Column<QString> parentPhone{.name = "parent_phone", .nullable = true};
// and used to build conditions: Students::status.equals("active").
template<typename T> struct Column
{
    using Value = T;
    static constexpr ColumnKind kind = ColumnKindOf<T>::kind;

    const char *name = nullptr;
    bool nullable = false;
    const char *defaultSql = nullptr;
    const char *reference = nullptr;

    ColumnInfo info() const
    {
        const QString sqlName = QString::fromUtf8(name);
        return ColumnInfo { sqlName, memberNameOf(sqlName), kind, nullable, QString::fromUtf8(defaultSql),
            QString::fromUtf8(reference) };
    }

    Condition equals(const T &value) const { return compare("=", value); }
    Condition notEquals(const T &value) const { return compare("<>", value); }
    Condition isLessThan(const T &value) const { return compare("<", value); }
    Condition isLessOrEqual(const T &value) const { return compare("<=", value); }
    Condition isGreaterThan(const T &value) const { return compare(">", value); }
    Condition isGreaterOrEqual(const T &value) const { return compare(">=", value); }
    Condition isNull() const { return Condition::isNull(QString::fromUtf8(name)); }
    Condition isNotNull() const { return Condition::isNotNull(QString::fromUtf8(name)); }
    Condition isIn(const QList<T> &values) const
    {
        QList<SqlValue> stored;
        stored.reserve(values.size());
        for (const T &value : values)
            stored.append(storedForm(value));
        return Condition::isIn(QString::fromUtf8(name), stored);
    }

    OrderingTerm ascending() const { return OrderingTerm { QString::fromUtf8(name), false }; }
    OrderingTerm descending() const { return OrderingTerm { QString::fromUtf8(name), true }; }

private:
    Condition compare(const char *op, const T &value) const
    {
        return Condition::compare(QString::fromUtf8(name), op, storedForm(value));
    }
};
