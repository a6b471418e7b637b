#pragma once

#include <QList>
#include <QString>

#include "core/database/sql_value.h"

// A WHERE clause built from declared columns and bound values. The empty condition matches every
// row. Column names are always quoted, so no text can turn into SQL.
class Condition final
{
public:
    Condition() = default;

    // `column` <op> value, with `op` one of the comparison operators of the column handles.
    static Condition compare(const QString &column, const char *op, SqlValue value);
    static Condition isNull(const QString &column);
    static Condition isNotNull(const QString &column);
    static Condition isIn(const QString &column, const QList<SqlValue> &values);

    bool isEmpty() const { return m_sql.isEmpty(); }
    const QString &sql() const { return m_sql; }
    const QList<SqlValue> &arguments() const { return m_arguments; }

    friend Condition operator&&(const Condition &left, const Condition &right);
    friend Condition operator||(const Condition &left, const Condition &right);
    friend Condition operator!(const Condition &condition);

private:
    Condition(QString sql, QList<SqlValue> arguments);

    QString m_sql;
    QList<SqlValue> m_arguments;
};

// One term of an ORDER BY clause.
struct OrderingTerm
{
    QString column;
    bool descending = false;

    QString sql() const;
};

// A name as an SQL identifier: in double quotes, any double quote in it doubled.
QString quotedIdentifier(const QString &name);
