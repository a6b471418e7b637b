/*
 * Parses the select, filter and order texts of a PostgREST-style request and applies them to JSON
 * rows in memory. The parse functions turn text into select items, filter trees and order terms,
 * and throw a 400 Error where the text does not fit. applyScope then keeps the rows that pass the
 * filters, sorts them and cuts out the requested page. Filters give true, false or unknown as in
 * SQL, and a row is kept only on true. Filters and sorting share readColumn to fetch values and
 * compareTexts to order texts, so times written in different zones compare as moments in both.
 */
#include "support/fake_query.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace FakeQuery {

namespace {

// parseConditionText accepts just these names. evaluateCondition needs a branch for each: a name
// added here alone would fall through to its last branch and be treated as ov.
const QStringList kOperators { "eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "match", "imatch",
    "is", "in", "cs", "cd", "ov", "isdistinct" };

Error parseError(const QString &what, const QString &text)
{
    // Only builds the error, callers throw it. Both texts are filled in by one arg call, so a
    // percent sign in the request text is not taken for a placeholder.
    return Error(400, QStringLiteral("PGRST100"),
        QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text), QStringLiteral("unexpected input"));
}

// Splits at `separator` where it stands outside double quotes (with \" and \\ escapes) and parentheses.
QStringList splitTopLevel(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            // The escaped character is taken along with its backslash, so an escaped quote does
            // not end the quoted stretch. Quotes and escapes stay in the part; unquote removes
            // them later.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            // Braces nest like parentheses: "tags.cs.{a,b},id.eq.1" splits into two parts, not
            // three.
            quoted = true;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '}') {
            --depth;
        } else if (c == separator && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The rest is added even when empty, so there is one part more than there are separators, and
    // an empty text gives one empty part.
    parts << current;
    return parts;
}

// A list item as written inside in.(...), {...} or a logic tree: a double-quoted item loses its
// quotes and escapes; anything else is taken as written.
QString unquote(const QString &item)
{
    if (item.size() < 2 || !item.startsWith('"') || !item.endsWith('"'))
        return item;
    QString out;
    for (qsizetype i = 1; i + 1 < item.size(); ++i) {
        // The bound keeps the closing quote out of reach of a backslash right before it. The item
        // "a\"b" in its outer quotes becomes a"b.
        if (item[i] == '\\' && i + 2 < item.size())
            ++i;
        out += item[i];
    }
    return out;
}

QStringList parseList(const QString &inner)
{
    QStringList items;
    // Splitting an empty text would give one empty item; returning early makes in.() a list of
    // nothing that matches no row.
    if (inner.isEmpty())
        return items;
    for (const QString &part : splitTopLevel(inner, ','))
        items << unquote(part);
    return items;
}

// Drops white space outside double quotes, so "id, name" reads as "id,name" while a quoted name
// keeps its blanks.
QString stripBlanks(const QString &text)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\'))
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out += c;
    }
    return out;
}

// Reads a text as a moment in time, or gives nothing when it does not have the full shape of date,
// hour and minute. A bare date is thus no instant and is compared as plain text.
std::optional<QDateTime> instant(const QString &text)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?(Z|[+-]\\d{2}(:?\\d{2})?)?")));
    // Most texts a sort compares are no instants: the cheap look first.
    if (text.size() < 16 || text[4] != u'-' || !shape.match(text).hasMatch())
        return std::nullopt;
    QString iso = text;
    // The database may write a blank between date and time; with a T in its place both forms parse
    // alike.
    iso[10] = 'T';
    // "+02" (the database's short form) reads as "+02:00".
    static const QRegularExpression shortZone(QStringLiteral("([+-]\\d{2})$"));
    if (iso.size() > 19 && shortZone.match(iso).hasMatch() && iso[iso.size() - 3] != ':')
        iso += QStringLiteral(":00");
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    static const QRegularExpression zone(QStringLiteral("[+-]\\d{2}:?\\d{2}$"));
    // A time without a zone counts as UTC. Otherwise it would be read in the local zone of the
    // machine, and results would differ from one to another.
    if (!iso.endsWith('Z') && !zone.match(iso).hasMatch())
        parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

// Two instants compare by moment, to the millisecond: 10:00:00+02:00 and 08:00:00Z on the same day
// are equal. If either text is no instant, both compare by character code, with capitals before
// small letters.
int compareTexts(const QString &a, const QString &b)
{
    const auto left = instant(a);
    const auto right = left ? instant(b) : std::nullopt;
    if (left && right)
        return left->toMSecsSinceEpoch() < right->toMSecsSinceEpoch() ? -1
            : left->toMSecsSinceEpoch() > right->toMSecsSinceEpoch()  ? 1
                                                                      : 0;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// How a stored value compares with the text of a filter: the text is read as the column's type.
int compareWithText(const QJsonValue &stored, const QString &text)
{
    if (stored.isDouble()) {
        bool ok = false;
        // Reading the text as a number puts 9 below 10, where text order would put "9" above "10".
        // A text that is no number is an error, not a mismatch.
        const double number = text.toDouble(&ok);
        if (!ok)
            throw Error(400, QStringLiteral("22P02"),
                QStringLiteral("invalid input syntax for type numeric: \"%1\"").arg(text));
        const double value = stored.toDouble();
        return value < number ? -1 : value > number ? 1 : 0;
    }
    if (stored.isBool()) {
        const QString lower = text.toLower();
        bool flag;
        if (QStringList { "true", "t", "yes", "on", "1" }.contains(lower)) {
            flag = true;
        } else if (QStringList { "false", "f", "no", "off", "0" }.contains(lower)) {
            flag = false;
        } else {
            throw Error(400, QStringLiteral("22P02"),
                QStringLiteral("invalid input syntax for type boolean: \"%1\"").arg(text));
        }
        // False is below true, so the difference already is the -1, 0 or 1 that callers expect.
        return int(stored.toBool()) - int(flag);
    }
    if (stored.isString())
        return compareTexts(stored.toString(), text);
    // A JSON column: equal when the text is the same JSON.
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
    const QJsonValue other = parsed.isArray() ? QJsonValue(parsed.array()) : QJsonValue(parsed.object());
    // Comparing parsed values makes spacing and the order of object keys irrelevant. Only unequal
    // values go on to text order, which gives gt and lt an answer.
    return stored == other ? 0 : compareTexts(textOf(stored), text);
}

// Translates the pattern to a regular expression that must cover the whole value: "a_c*" becomes
// a.c.* and matches "abcd" but not "xabc". The star stands for the percent sign, and a backslash
// makes the next character literal. Everything else is escaped, so a dot in the pattern matches
// only a dot.
bool likeMatch(const QString &value, const QString &pattern, bool caseInsensitive)
{
    QString regex;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '*' || c == '%') {
            regex += QStringLiteral(".*");
        } else if (c == '_') {
            regex += '.';
        } else if (c == '\\' && i + 1 < pattern.size()) {
            regex += QRegularExpression::escape(QString(pattern[++i]));
        } else {
            regex += QRegularExpression::escape(QString(c));
        }
    }
    // The dot must match line breaks too, or a wildcard would stop at the end of a line in a
    // longer text.
    QRegularExpression re(
        QRegularExpression::anchoredPattern(regex), QRegularExpression::DotMatchesEverythingOption);
    if (caseInsensitive)
        re.setPatternOptions(re.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    return re.match(value).hasMatch();
}

QStringList arrayTexts(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts << textOf(item);
    return texts;
}

// Unknown stays unknown when negated, so not.eq on a null column still does not let the row pass.
std::optional<bool> negate(std::optional<bool> value, bool negated)
{
    if (!negated || !value)
        return value;
    return !*value;
}

// Answers one condition for one row. The operators is and isdistinct come first because they give
// a definite answer for null; for the others a null or absent column makes the result unknown.
std::optional<bool> evaluateCondition(const Filter &filter, const QJsonObject &row)
{
    const QJsonValue value = readColumn(row, filter.column);
    const bool isNull = value.isNull() || value.isUndefined();
    if (filter.op == QLatin1String("is")) {
        bool result = false;
        if (filter.value == QLatin1String("null") || filter.value == QLatin1String("unknown")) {
            result = isNull;
        } else if (filter.value == QLatin1String("true")) {
            result = value.isBool() && value.toBool();
        } else {
            result = value.isBool() && !value.toBool();
        }
        return negate(result, filter.negated);
    }
    if (filter.op == QLatin1String("isdistinct")) {
        // Null differs from any given text, so it counts as distinct without a comparison.
        const bool distinct = isNull ? true : compareWithText(value, filter.value) != 0;
        return negate(distinct, filter.negated);
    }
    // This also holds for neq: a row whose status is null does not pass status=neq.paid, as in
    // SQL.
    if (isNull)
        return std::nullopt;

    bool result = false;
    const QString &op = filter.op;
    if (op == QLatin1String("eq")) {
        result = compareWithText(value, filter.value) == 0;
    } else if (op == QLatin1String("neq")) {
        result = compareWithText(value, filter.value) != 0;
    } else if (op == QLatin1String("gt")) {
        result = compareWithText(value, filter.value) > 0;
    } else if (op == QLatin1String("gte")) {
        result = compareWithText(value, filter.value) >= 0;
    } else if (op == QLatin1String("lt")) {
        result = compareWithText(value, filter.value) < 0;
    } else if (op == QLatin1String("lte")) {
        result = compareWithText(value, filter.value) <= 0;
    } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
        result = likeMatch(textOf(value), filter.value, op == QLatin1String("ilike"));
    } else if (op == QLatin1String("match") || op == QLatin1String("imatch")) {
        // Unlike like, the expression may match anywhere in the text unless it carries its own
        // anchors.
        QRegularExpression re(filter.value);
        if (op == QLatin1String("imatch"))
            re.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
        result = re.match(textOf(value)).hasMatch();
    } else if (op == QLatin1String("in")) {
        for (const QString &item : filter.list) {
            // Each item is read as the type of the stored value, so a stored 2 matches in.(1,2.0).
            // The search ends at the first match, and later items are not parsed.
            if (compareWithText(value, item) == 0) {
                result = true;
                break;
            }
        }
    } else {
        // What remains is cs, cd and ov, compared item by item as text. For a stored ["a","b"],
        // cs.{a} holds, cd.{a} does not because b is left over, and ov.{b,c} holds through b.
        const QStringList stored = arrayTexts(value);
        if (op == QLatin1String("cs")) {
            result = std::all_of(filter.list.begin(), filter.list.end(),
                [&](const QString &item) { return stored.contains(item); });
        } else if (op == QLatin1String("cd")) {
            result = std::all_of(stored.begin(), stored.end(),
                [&](const QString &item) { return filter.list.contains(item); });
        } else {
            result = std::any_of(filter.list.begin(), filter.list.end(),
                [&](const QString &item) { return stored.contains(item); });
        }
    }
    return negate(result, filter.negated);
}

// Takes the column and the rest of the condition apart: "not.eq.5" gives a negated eq with the
// value 5. The operand's form is checked here per operator, so evaluation can rely on list or
// value being filled.
Filter parseConditionText(const QString &column, const QString &text, bool inLogicTree)
{
    if (column.isEmpty())
        throw parseError(QStringLiteral("filter"), text);
    Filter filter;
    filter.column = column;
    QString rest = text;
    if (rest.startsWith(QLatin1String("not."))) {
        filter.negated = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so the operand may hold more of them: "eq.1.5" has the value
    // 1.5.
    const qsizetype dot = rest.indexOf('.');
    if (dot < 0)
        throw parseError(QStringLiteral("filter"), text);
    filter.op = rest.left(dot);
    const QString operand = rest.mid(dot + 1);
    if (!kOperators.contains(filter.op))
        throw parseError(QStringLiteral("filter"), text);
    if (filter.op == QLatin1String("in")) {
        if (!operand.startsWith('(') || !operand.endsWith(')'))
            throw parseError(QStringLiteral("filter"), text);
        filter.list = parseList(operand.mid(1, operand.size() - 2));
    } else if (filter.op == QLatin1String("cs") || filter.op == QLatin1String("cd")
        || filter.op == QLatin1String("ov")) {
        if (!(operand.startsWith('{') && operand.endsWith('}'))
            && !(operand.startsWith('(') && operand.endsWith(')')))
            throw parseError(QStringLiteral("filter"), text);
        filter.list = parseList(operand.mid(1, operand.size() - 2));
    } else if (filter.op == QLatin1String("is")) {
        filter.value = operand.toLower();
        if (!QStringList { "null", "true", "false", "unknown" }.contains(filter.value))
            throw parseError(QStringLiteral("filter"), text);
    } else {
        // Outside logic trees a value is taken as written, quotes included.
        filter.value = inLogicTree ? unquote(operand) : operand;
    }
    return filter;
}

// Builds an and/or node from a bracketed list and calls itself for nested groups. The body
// "(a.eq.1,or(b.gt.2,c.is.null))" gives two children: a condition and an or node with two
// conditions. The argument whole is carried down only so that an error quotes the full text.
Filter parseLogicBody(Filter::Kind kind, bool negated, const QString &body, const QString &whole)
{
    if (!body.startsWith('(') || !body.endsWith(')'))
        throw parseError(QStringLiteral("logic tree"), whole);
    Filter node;
    node.kind = kind;
    node.negated = negated;
    const QString inner = body.mid(1, body.size() - 2);
    if (inner.isEmpty())
        throw parseError(QStringLiteral("logic tree"), whole);
    for (const QString &part : splitTopLevel(inner, ',')) {
        static const QRegularExpression nested(
            QRegularExpression::anchoredPattern(QStringLiteral("(not\\.)?(and|or)(\\(.*\\))")),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = nested.match(part);
        // Groups are recognised before conditions, as their inner dots would otherwise be taken
        // for the end of a column name.
        if (m.hasMatch()) {
            node.children << parseLogicBody(
                m.captured(2) == QLatin1String("and") ? Filter::Kind::And : Filter::Kind::Or,
                !m.captured(1).isEmpty(), m.captured(3), whole);
            continue;
        }
        const qsizetype dot = part.indexOf('.');
        // Both a missing dot and one at the very start are refused, the latter because the column
        // would be empty.
        if (dot <= 0)
            throw parseError(QStringLiteral("logic tree"), whole);
        node.children << parseConditionText(part.left(dot), part.mid(dot + 1), true);
    }
    return node;
}

void collectColumns(const Filter &filter, QStringList &out)
{
    if (filter.kind == Filter::Kind::Condition) {
        // Of a JSON path only the part before the first arrow is a column of the table:
        // "data->>kind" counts as data. A column named twice is listed twice.
        out << filter.column.section(QStringLiteral("->"), 0, 0);
        return;
    }
    for (const Filter &child : filter.children)
        collectColumns(child, out);
}

// Reads one entry of a select list: a star, a count, a column or an embedded table with its own
// list. "teacher:users!inner(id,name)" gives the key teacher, the name users, the inner flag and
// two children read by the same function.
SelectItem parseSelectItem(const QString &text, const QString &whole)
{
    SelectItem item;
    if (text == QLatin1String("*")) {
        item.kind = SelectItem::Kind::Star;
        return item;
    }
    if (text == QLatin1String("count") || text == QLatin1String("count()")) {
        item.kind = SelectItem::Kind::Count;
        item.key = item.name = QStringLiteral("count");
        return item;
    }
    const qsizetype paren = text.indexOf('(');
    QString head = paren >= 0 ? text.left(paren) : text;
    if (paren >= 0) {
        if (!text.endsWith(')'))
            throw parseError(QStringLiteral("select parameter"), whole);
        item.kind = SelectItem::Kind::Embed;
        const QString inner = text.mid(paren + 1, text.size() - paren - 2);
        if (!inner.isEmpty()) {
            for (const QString &part : splitTopLevel(inner, ','))
                item.children << parseSelectItem(part, whole);
        }
    } else {
        // A cast ("::text") changes nothing the fake stores.
        const qsizetype cast = head.indexOf(QLatin1String("::"));
        // This must precede the search for the alias colon, which would otherwise cut
        // "total::text" in the middle of the cast.
        if (cast >= 0)
            head = head.left(cast);
    }
    const qsizetype colon = head.indexOf(':');
    if (colon >= 0) {
        item.key = head.left(colon);
        head = head.mid(colon + 1);
    }
    QStringList parts = head.split('!');
    item.name = parts.takeFirst();
    for (const QString &part : parts) {
        if (part == QLatin1String("inner")) {
            item.inner = true;
        } else if (part != QLatin1String("left")) {
            // A word after an exclamation mark that is neither inner nor left is kept as the hint;
            // if several are given, the last one stays.
            item.hint = part;
        }
    }
    // Such words belong to embedded tables, so a plain column that carries one is refused.
    if (item.kind == SelectItem::Kind::Column && !parts.isEmpty())
        throw parseError(QStringLiteral("select parameter"), whole);
    static const QRegularExpression name(QRegularExpression::anchoredPattern(QStringLiteral("[\\w\\->]+")));
    if (item.name.isEmpty() || !name.match(item.name).hasMatch())
        throw parseError(QStringLiteral("select parameter"), whole);
    // Without an alias a JSON path is named after its last step: "data->>kind" appears as kind.
    if (item.key.isEmpty())
        item.key = item.name.contains(QLatin1String("->")) ? item.name.section(QRegularExpression("->>?"), -1)
                                                           : item.name;
    return item;
}

} // namespace

QJsonValue readColumn(const QJsonObject &row, const QString &column)
{
    if (!column.contains(QStringLiteral("->")))
        return row.value(column);
    // A JSON path: data->key->>leaf (the last arrow ->> reads the leaf as text).
    static const QRegularExpression arrow(QStringLiteral("->>?"));
    QStringList keys;
    QList<bool> asText;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = arrow.globalMatch(column);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each arrow closes the key before it, so asText[i - 1] belongs to the arrow that leads to
        // keys[i].
        keys << column.mid(at, m.capturedStart() - at);
        asText << (m.captured() == QLatin1String("->>"));
        at = m.capturedEnd();
    }
    keys << column.mid(at);
    QJsonValue value = row.value(keys.first());
    for (qsizetype i = 1; i < keys.size(); ++i) {
        bool isIndex = false;
        const int index = keys[i].toInt(&isIndex);
        // A number is a position only in an array; in an object it is an ordinary key. A step that
        // leads nowhere gives an undefined value, which the following steps pass on and filters
        // treat as null.
        value = value.isArray() && isIndex ? value.toArray().at(index) : value.toObject().value(keys[i]);
        // Null is left as it is instead of becoming an empty text, so that is.null still finds it.
        if (asText[i - 1] && !value.isNull() && !value.isUndefined() && !value.isString())
            value = textOf(value);
    }
    return value;
}

// The base class is initialised first, so it copies the message before the member takes it over by
// move.
Error::Error(int status_, QString code_, QString message_, QString details_, QString hint_)
    : std::runtime_error(message_.toStdString())
    , status(status_)
    , code(std::move(code_))
    , message(std::move(message_))
    , details(std::move(details_))
    , hint(std::move(hint_))
{
}

QList<SelectItem> parseSelect(const QString &text)
{
    const QString compact = stripBlanks(text);
    QList<SelectItem> items;
    // A blank select means all columns, the same as a star.
    if (compact.isEmpty()) {
        items << parseSelectItem(QStringLiteral("*"), text);
        return items;
    }
    for (const QString &part : splitTopLevel(compact, ',')) {
        if (part.isEmpty())
            throw parseError(QStringLiteral("select parameter"), text);
        items << parseSelectItem(part, text);
    }
    return items;
}

Filter parseCondition(const QString &column, const QString &value)
{
    return parseConditionText(column, value, false);
}

Filter parseLogic(const QString &key, const QString &value)
{
    // The key is and or or, with an optional not. in front. Whatever is not and is read as or, so
    // callers pass only logic keys.
    const bool negated = key.startsWith(QLatin1String("not."));
    const QString kind = negated ? key.mid(4) : key;
    return parseLogicBody(kind == QLatin1String("and") ? Filter::Kind::And : Filter::Kind::Or, negated, value,
        key + '=' + value);
}

std::optional<bool> evaluate(const Filter &filter, const QJsonObject &row)
{
    if (filter.kind == Filter::Kind::Condition)
        return evaluateCondition(filter, row);
    // Three-valued logic, as SQL's AND and OR.
    bool sawUnknown = false;
    const bool isAnd = filter.kind == Filter::Kind::And;
    for (const Filter &child : filter.children) {
        const std::optional<bool> value = evaluate(child, row);
        if (!value) {
            // An unknown child does not settle the result, since a later one still can: for an or
            // group, unknown and then true gives true, while unknown and then false stays unknown.
            sawUnknown = true;
        } else if (*value != isAnd) {
            // One false decides an and group, one true an or group. The remaining children are not
            // evaluated, so a badly typed value among them raises no error.
            return negate(!isAnd, filter.negated);
        }
    }
    if (sawUnknown)
        return std::nullopt;
    return negate(isAnd, filter.negated);
}

QStringList columnsOf(const Filter &filter)
{
    QStringList out;
    collectColumns(filter, out);
    return out;
}

QList<OrderTerm> parseOrder(const QString &text)
{
    QList<OrderTerm> terms;
    for (const QString &part : stripBlanks(text).split(',')) {
        const QStringList words = part.split('.');
        // An empty text also ends here, as splitting it gives one empty term. A term with a
        // parenthesis is refused too.
        if (words.first().isEmpty() || words.first().contains('('))
            throw parseError(QStringLiteral("order"), text);
        OrderTerm term;
        term.column = words.first();
        // Modifiers may come in either order, and a repeated one replaces the earlier:
        // "due.desc.nullslast" sorts downwards with nulls at the end.
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString &modifier = words[i];
            if (modifier == QLatin1String("asc")) {
                term.descending = false;
            } else if (modifier == QLatin1String("desc")) {
                term.descending = true;
            } else if (modifier == QLatin1String("nullsfirst")) {
                term.nullsFirst = true;
            } else if (modifier == QLatin1String("nullslast")) {
                term.nullsFirst = false;
            } else {
                throw parseError(QStringLiteral("order"), text);
            }
        }
        terms << term;
    }
    return terms;
}

int compareRows(const QJsonObject &a, const QJsonObject &b, const QList<OrderTerm> &order)
{
    for (const OrderTerm &term : order) {
        const QJsonValue left = readColumn(a, term.column);
        const QJsonValue right = readColumn(b, term.column);
        const bool leftNull = left.isNull() || left.isUndefined();
        const bool rightNull = right.isNull() || right.isUndefined();
        // Without a modifier nulls come last when ascending and first when descending, the default
        // of PostgreSQL.
        const bool nullsFirst = term.nullsFirst.value_or(term.descending);
        if (leftNull || rightNull) {
            if (leftNull && rightNull)
                continue;
            // With nulls first a null on the left gives -1; with nulls last a null on the right
            // does. This returns before the sign is flipped below, so desc does not turn an
            // explicit null position around.
            return leftNull == nullsFirst ? -1 : 1;
        }
        int c = compareValues(left, right);
        if (term.descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

// Orders two stored values for sorting. Unlike compareWithText it converts nothing and does not
// throw: values of different types are ordered by type, so numbers come before texts.
int compareValues(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isDouble() && b.isDouble())
        return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    if (a.isBool() && b.isBool())
        return int(a.toBool()) - int(b.toBool());
    if (a.isString() && b.isString())
        return compareTexts(a.toString(), b.toString());
    if (a.type() != b.type())
        return int(a.type()) < int(b.type()) ? -1 : 1;
    return compareTexts(textOf(a), textOf(b));
}

// Two nulls are not the same key, as in an SQL join. Comparing as text lets the number 7 match the
// text "7".
bool sameKey(const QJsonValue &a, const QJsonValue &b)
{
    if (a.isNull() || a.isUndefined() || b.isNull() || b.isUndefined())
        return false;
    return textOf(a) == textOf(b);
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers go through an integer so that 1000000 is not written with an exponent.
        // Below the limit the conversion is exact and fits in 64 bits.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

bool passes(const Scope &scope, const QJsonObject &row)
{
    for (const Filter &filter : scope.filters) {
        // Unknown turns the row away just as false does. Without filters every row passes.
        if (evaluate(filter, row) != std::optional<bool>(true))
            return false;
    }
    return true;
}

QList<QJsonObject> applyScope(QList<QJsonObject> rows, const Scope &scope)
{
    QList<QJsonObject> kept;
    for (const QJsonObject &row : std::as_const(rows)) {
        if (passes(scope, row))
            kept.append(row);
    }
    // The sort is stable, so rows that tie keep their table order, and with no order terms the
    // whole list does. Sorting comes before offset and limit because a page is a slice of the
    // sorted rows.
    std::stable_sort(kept.begin(), kept.end(),
        [&](const QJsonObject &a, const QJsonObject &b) { return compareRows(a, b, scope.order) < 0; });
    // An offset past the end is held to the number of rows: 10 with 3 rows becomes 3 and gives an
    // empty page.
    const int offset = std::min(scope.offset.value_or(0), int(kept.size()));
    kept = kept.mid(offset);
    // A limit of 0 leaves no rows, while an unset one leaves all that follow the offset.
    if (scope.limit)
        kept = kept.mid(0, *scope.limit);
    return kept;
}

} // namespace FakeQuery
