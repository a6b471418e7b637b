/*
 * Builds WHERE and ORDER BY text with a question mark for each value, and keeps the values in a
 * list beside it. The factories make single tests and the operators join them into larger ones.
 * Throughout, the order of the arguments must match the order of the marks, because binding goes
 * by position.
 */
#include "core/database/condition.h"

#include <QStringList>

Condition::Condition(QString sql, QList<SqlValue> arguments)
    : m_sql(std::move(sql))
    , m_arguments(std::move(arguments))
{
}

Condition Condition::compare(const QString &column, const char *op, SqlValue value)
{
    return Condition(
        QStringLiteral("%1 %2 ?").arg(quotedIdentifier(column), QLatin1String(op)), { std::move(value) });
}

Condition Condition::isNull(const QString &column)
{
    return Condition(quotedIdentifier(column) + QStringLiteral(" IS NULL"), {});
}

Condition Condition::isNotNull(const QString &column)
{
    return Condition(quotedIdentifier(column) + QStringLiteral(" IS NOT NULL"), {});
}

Condition Condition::isIn(const QString &column, const QList<SqlValue> &values)
{
    // An empty list matches nothing, as "IN ()" would in SQLite.
    if (values.isEmpty())
        return Condition(QStringLiteral("0"), {});
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    // Three values give "name" IN (?, ?, ?), with the values bound in list order.
    return Condition(
        QStringLiteral("%1 IN (%2)").arg(quotedIdentifier(column), marks.join(QStringLiteral(", "))), values);
}

Condition operator&&(const Condition &left, const Condition &right)
{
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    // The brackets keep an OR inside either side from regrouping. Left arguments come first, as
    // their marks do. Both texts go in through one arg call, so a percent sign in the left one is
    // not taken for a place marker.
    return Condition(
        QStringLiteral("(%1) AND (%2)").arg(left.m_sql, right.m_sql), left.m_arguments + right.m_arguments);
}

Condition operator||(const Condition &left, const Condition &right)
{
    // Every row or anything else is every row.
    if (left.isEmpty() || right.isEmpty())
        return Condition();
    return Condition(
        QStringLiteral("(%1) OR (%2)").arg(left.m_sql, right.m_sql), left.m_arguments + right.m_arguments);
}

Condition operator!(const Condition &condition)
{
    // The empty condition matches every row, so its negation matches none.
    if (condition.isEmpty())
        return Condition(QStringLiteral("0"), {});
    // Where the inner test is NULL, NOT leaves it NULL: a row with a null column matches neither
    // the comparison nor its negation.
    return Condition(QStringLiteral("NOT (%1)").arg(condition.m_sql), condition.m_arguments);
}

QString OrderingTerm::sql() const
{
    return quotedIdentifier(column) + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

QString quotedIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
