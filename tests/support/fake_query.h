#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The query language of the fake REST gateway: select lists with embedded relations, filters and
// logic trees, ordering; and how JSON row values compare with the texts a query carries.
namespace FakeQuery {

// A request the gateway refuses, in its error shape.
class Error : public std::runtime_error
{
public:
    Error(int status, QString code, QString message, QString details = {}, QString hint = {});
    int status;
    QString code;
    QString message;
    QString details;
    QString hint;
};

struct SelectItem
{
    enum class Kind {
        Star,
        Column,
        Embed,
        Count,
    };
    Kind kind = Kind::Column;
    QString key; // the key in the answer: the alias, else the name
    QString name; // the column, or the relation (a table or a foreign key column)
    QString hint; // "!hint" naming the foreign key when the relation is ambiguous
    bool inner = false;
    QList<SelectItem> children;
};

// "*, alias:fk_column(cols), teachers!inner(users(full_name))"; blanks outside quotes mean nothing.
QList<SelectItem> parseSelect(const QString &text);

struct Filter
{
    enum class Kind {
        Condition,
        And,
        Or,
    };
    Kind kind = Kind::Condition;
    bool negated = false;
    // A condition: column, operator and operand (a list for in/cs/cd/ov).
    QString column;
    QString op;
    QString value;
    QStringList list;
    QList<Filter> children;
};

// A column filter as the parameter `column=value` carries it ("not.eq.x", "in.(a,\"b,c\")").
Filter parseCondition(const QString &column, const QString &value);
// A logic tree parameter: key "or", "and", "not.or" or "not.and"; value "(a.eq.1,and(b.gt.2,c.is.null))".
Filter parseLogic(const QString &key, const QString &value);
// True, false or unknown (SQL's NULL), as the database would judge the row.
std::optional<bool> evaluate(const Filter &filter, const QJsonObject &row);
// Every column a filter reads (to check them against a declared schema).
QStringList columnsOf(const Filter &filter);

struct OrderTerm
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // the database's default: nulls last ascending, first descending
};

QList<OrderTerm> parseOrder(const QString &text);
// Negative, zero or positive, by the terms in turn.
int compareRows(const QJsonObject &a, const QJsonObject &b, const QList<OrderTerm> &order);

// The filters, order and window that apply at one level of a request: the table itself
// ("col=eq.x", "order", "limit", "offset") or one embedding ("courses.col=eq.x", "courses.order").
struct Scope
{
    QList<Filter> filters;
    QList<OrderTerm> order;
    std::optional<int> limit;
    std::optional<int> offset;
};

// True when every filter of the scope holds for the row (unknown does not hold).
bool passes(const Scope &scope, const QJsonObject &row);
// The rows that pass, in the scope's order, cut to its window.
QList<QJsonObject> applyScope(QList<QJsonObject> rows, const Scope &scope);

// A column's value, also along a JSON path ("data->key", "data->>key"); undefined when absent.
QJsonValue readColumn(const QJsonObject &row, const QString &column);

// JSON values as the database compares them: numbers by value, timestamps as instants, texts by code
// points, null before nothing (the callers place nulls).
int compareValues(const QJsonValue &a, const QJsonValue &b);
// Equality for keys and joins: a number and its text form are the same key.
bool sameKey(const QJsonValue &a, const QJsonValue &b);
// The text the database would print for a value (numbers without a trailing ".0").
QString textOf(const QJsonValue &value);

} // namespace FakeQuery
