/*
 * Turns a column description into the SQL that declares it, a column name into a member name, and
 * values into text or JSON. ColumnInfo::definition gets its storage type from sqlTypeOf. The
 * value's C++ type picks the displayForm or jsonForm overload, and none of them keeps state.
 */
#include "core/database/column.h"

#include <QLocale>

namespace {

QString sqlTypeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::Date:
        return QStringLiteral("INTEGER");
    }
    // Reached only by a value outside the enum; with no default case, the compiler can warn about
    // a kind left out.
    return QString();
}

} // namespace

QString ColumnInfo::definition() const
{
    const QString quoted = quotedIdentifier(name);
    QString sql = quoted + QLatin1Char(' ') + sqlTypeOf(kind)
        + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + defaultSql;
    // A CHECK that comes out NULL passes in SQLite, so a nullable boolean can still hold NULL.
    if (kind == ColumnKind::Boolean)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted);
    if (!reference.isEmpty())
        sql += QLatin1Char(' ') + reference;
    return sql;
}

QString memberNameOf(const QString &sqlName)
{
    QString member;
    member.reserve(sqlName.size());
    bool upperNext = false;
    for (const QChar c : sqlName) {
        if (c == QLatin1Char('_')) {
            // Leading underscores capitalise nothing and repeated ones count once: "_id" gives
            // "id", "a__b" gives "aB".
            upperNext = !member.isEmpty();
            continue;
        }
        member += upperNext ? c.toUpper() : c;
        upperNext = false;
    }
    return member;
}

QString displayForm(const QString &value)
{
    return value;
}

QString displayForm(qint64 value)
{
    return QString::number(value);
}

QString displayForm(double value)
{
    // The fewest digits that read back as the same double: 0.1 shows as "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString displayForm(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString displayForm(const QDateTime &value)
{
    return value.toString(Qt::ISODateWithMs);
}

QJsonValue jsonForm(const QString &value)
{
    return value;
}

QJsonValue jsonForm(qint64 value)
{
    return value;
}

QJsonValue jsonForm(double value)
{
    return value;
}

QJsonValue jsonForm(bool value)
{
    return value;
}

QJsonValue jsonForm(const QDateTime &value)
{
    // An invalid date becomes JSON null.
    return value.isValid() ? QJsonValue(value.toMSecsSinceEpoch()) : QJsonValue();
}
