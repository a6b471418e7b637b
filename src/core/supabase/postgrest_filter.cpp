/*
 * Turns column conditions into the filter text PostgREST reads from a query string. The factory
 * functions only record column, operator and value; nothing is checked or formatted until
 * conditionValue() or logicalCondition() reads the condition. Both choose the value's form by
 * operator: a list for "in", a fixed word for "is", general text for the rest. orValue() joins
 * logical conditions with commas, and encodeQueryPart() belongs last, on finished text, because it
 * also escapes the grammar's own brackets, commas and quotes.
 */
#include "core/supabase/postgrest_filter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace {

PostgrestCondition make(QString column, const char *op, QVariant value)
{
    return PostgrestCondition { std::move(column), QString::fromLatin1(op), std::move(value), false };
}

// Unwraps a QJsonValue into the native type it holds, so the type checks in isWord() and
// valueText() see a bool, number, list or map instead of the JSON wrapper.
QVariant plain(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJsonValue>())
        return value.value<QJsonValue>().toVariant();
    return value;
}

// "is" compares with a fixed word only; anything else would let a value pose as grammar.
QString isWord(const QVariant &raw)
{
    const QVariant value = plain(raw);
    if (value.isNull() || !value.isValid())
        return QStringLiteral("null");
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Lower-casing first lets "TRUE" pass as true. Any other text, such as "yes", ends in the
    // exception, which travels through conditionValue(), logicalCondition() and orValue() to their
    // caller.
    const QString word = value.toString().toLower();
    if (word == QLatin1String("null") || word == QLatin1String("true") || word == QLatin1String("false")
        || word == QLatin1String("unknown"))
        return word;
    throw std::invalid_argument("the \"is\" filter takes null, true, false or unknown");
}

QString inList(const QVariant &raw)
{
    QStringList items;
    const QVariant value = plain(raw);
    // Each item is turned into text and then quoted, numbers included: the list a, 3 becomes
    // ("a","3"). An empty list gives ().
    for (const QVariant &item : value.toList())
        items << PostgrestEncoding::quoted(PostgrestEncoding::valueText(item));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

PostgrestCondition PostgrestCondition::eq(QString column, QVariant value)
{
    return make(std::move(column), "eq", std::move(value));
}

PostgrestCondition PostgrestCondition::neq(QString column, QVariant value)
{
    return make(std::move(column), "neq", std::move(value));
}

PostgrestCondition PostgrestCondition::gt(QString column, QVariant value)
{
    return make(std::move(column), "gt", std::move(value));
}

PostgrestCondition PostgrestCondition::gte(QString column, QVariant value)
{
    return make(std::move(column), "gte", std::move(value));
}

PostgrestCondition PostgrestCondition::lt(QString column, QVariant value)
{
    return make(std::move(column), "lt", std::move(value));
}

PostgrestCondition PostgrestCondition::lte(QString column, QVariant value)
{
    return make(std::move(column), "lte", std::move(value));
}

PostgrestCondition PostgrestCondition::like(QString column, QString pattern)
{
    return make(std::move(column), "like", std::move(pattern));
}

PostgrestCondition PostgrestCondition::ilike(QString column, QString pattern)
{
    return make(std::move(column), "ilike", std::move(pattern));
}

PostgrestCondition PostgrestCondition::isNull(QString column)
{
    // The invalid QVariant is what isWord() turns into "null", so the result reads is.null.
    return make(std::move(column), "is", QVariant());
}

PostgrestCondition PostgrestCondition::is(QString column, QVariant value)
{
    return make(std::move(column), "is", std::move(value));
}

PostgrestCondition PostgrestCondition::in(QString column, QVariantList values)
{
    return make(std::move(column), "in", QVariant(std::move(values)));
}

PostgrestCondition PostgrestCondition::in(QString column, QStringList values)
{
    QVariantList list;
    list.reserve(values.size());
    // The strings are moved out of the by-value parameter, so the caller's own list keeps its
    // contents.
    for (QString &value : values)
        list << QVariant(std::move(value));
    return in(std::move(column), std::move(list));
}

PostgrestCondition PostgrestCondition::negate() const
{
    // Works on a copy and flips the flag, so negating twice gives back the original condition.
    PostgrestCondition copy = *this;
    copy.negated = !negated;
    return copy;
}

QString PostgrestEncoding::valueText(const QVariant &raw)
{
    const QVariant value = plain(raw);
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // Maps and lists become compact JSON: a list of 1 and 2 is written as [1,2].
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

QString PostgrestEncoding::quoted(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (const QChar c : text) {
        // A backslash goes before each quote or backslash, so neither can end the quoted text
        // early: a"b becomes "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped += QLatin1Char('"');
    return escaped;
}

// The column is absent because it serves as the query key. The value stands unquoted, since here
// it runs to the end of the text: a negated eq with 5 gives not.eq.5.
QString PostgrestEncoding::conditionValue(const PostgrestCondition &condition)
{
    QString text = condition.negated ? QStringLiteral("not.") : QString();
    text += condition.op + QLatin1Char('.');
    if (condition.op == QLatin1String("in"))
        text += inList(condition.value);
    else if (condition.op == QLatin1String("is"))
        text += isWord(condition.value);
    else
        text += valueText(condition.value);
    return text;
}

// Inside or=(...) commas and brackets separate conditions, so the value is quoted here, unlike in
// conditionValue(). The negation goes between column and operator: a negated eq on column age with
// 5 gives age.not.eq."5".
QString PostgrestEncoding::logicalCondition(const PostgrestCondition &condition)
{
    QString text = condition.column + QLatin1Char('.');
    if (condition.negated)
        text += QStringLiteral("not.");
    text += condition.op + QLatin1Char('.');
    if (condition.op == QLatin1String("in"))
        text += inList(condition.value);
    else if (condition.op == QLatin1String("is"))
        text += isWord(condition.value);
    else
        text += quoted(valueText(condition.value));
    return text;
}

QString PostgrestEncoding::orValue(const QList<PostgrestCondition> &conditions)
{
    QStringList parts;
    for (const PostgrestCondition &condition : conditions)
        parts << logicalCondition(condition);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Apply this once to each key and value, not to the joined query: it would turn the separating &
// and = into %26 and %3D as well.
QByteArray PostgrestEncoding::encodeQueryPart(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}
