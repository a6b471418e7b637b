#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One condition of a REST filter: a column, an operator ("eq", "neq", "gt", "gte", "lt", "lte",
// "like", "ilike", "is", "in") and a value, optionally negated. Values stay values: the encoding
// below quotes and URL-encodes them, so text typed or scanned by a user can never add a condition.
struct PostgrestCondition
{
    QString column;
    QString op;
    QVariant value; // "in": a QVariantList or QStringList; "is": null or a boolean
    bool negated = false;

    static PostgrestCondition eq(QString column, QVariant value);
    static PostgrestCondition neq(QString column, QVariant value);
    static PostgrestCondition gt(QString column, QVariant value);
    static PostgrestCondition gte(QString column, QVariant value);
    static PostgrestCondition lt(QString column, QVariant value);
    static PostgrestCondition lte(QString column, QVariant value);
    static PostgrestCondition like(QString column, QString pattern);
    static PostgrestCondition ilike(QString column, QString pattern);
    static PostgrestCondition isNull(QString column);
    static PostgrestCondition is(QString column, QVariant value);
    static PostgrestCondition in(QString column, QVariantList values);
    static PostgrestCondition in(QString column, QStringList values);
    PostgrestCondition negate() const;
};

// The REST interface's filter grammar, before URL encoding.
namespace PostgrestEncoding {

// A value as text: null, true/false, numbers in their shortest exact form, text unchanged.
QString valueText(const QVariant &value);
// A value inside "in.(...)" or "or=(...)": always double-quoted, with \ and " escaped.
QString quoted(const QString &text);
// The query value of a condition on its own line: "eq.<value>", "not.is.null", "in.("a","b")".
QString conditionValue(const PostgrestCondition &condition);
// A condition inside "or=(...)": "<column>.eq."<value>"".
QString logicalCondition(const PostgrestCondition &condition);
// The query value of "or": "(<condition>,<condition>)".
QString orValue(const QList<PostgrestCondition> &conditions);
// Percent-encodes a query key or value: everything but the unreserved characters.
QByteArray encodeQueryPart(const QString &text);

} // namespace PostgrestEncoding
