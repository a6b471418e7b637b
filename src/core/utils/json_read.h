#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>

// A field read strictly held a value of another kind. The text names the field and both kinds, e.g.
// "\"wallet_balance\" must be a number, not text".
class JsonReadError : public std::runtime_error
{
public:
    explicit JsonReadError(const QString &message);
};

// Readers of backend rows and JSON caches. A field is present when its object holds a value other
// than null under the key. Lenient readers turn whatever they find into the wanted kind or give the
// fallback; strict readers (strict...) give none for an absent field and throw JsonReadError for a
// value of another kind. Qt's parser makes no difference between 8 and 8.0, so neither does any
// reader: an integral real is a whole number everywhere.
namespace JsonRead {

// One looked-up field: the key it was found under (named in errors) and its value, undefined when
// absent.
struct Field
{
    QString key;
    QJsonValue value = QJsonValue(QJsonValue::Undefined);

    bool isPresent() const { return !value.isNull() && !value.isUndefined(); }
};

Field field(const QJsonObject &object, const QString &key);
// The first of `keys` that is present; when none is, an absent field named after the first key.
Field first(const QJsonObject &object, std::initializer_list<QString> keys);
// Each path descends through nested objects ({"courses", "name"} is "name" inside "courses"); a
// step that is absent or not an object makes that path absent. The first present path wins.
Field firstPath(const QJsonObject &object, std::initializer_list<QStringList> paths);

// The text form of a present value: text unchanged, a whole number as "8" (also when sent as 8.0),
// another number as "12.5", "true"/"false", a list or an object as compact JSON.
QString textOf(const QJsonValue &value);

// Lenient readers.
QString text(const Field &field, const QString &fallback = QString());
std::optional<QString> optionalText(const Field &field);
// A number, or a text holding one (" 12.5 "); anything else, and a text that is no finite number,
// gives the fallback.
double number(const Field &field, double fallback = 0);
// A whole number, or a text holding one ("30"); anything else gives the fallback.
qint64 wholeNumber(const Field &field, qint64 fallback = 0);
// An ISO-8601 date or date-time (WireFormats::parseIsoDateTime) read from the value's text form;
// absent or unparseable gives none.
std::optional<QDateTime> dateTime(const Field &field);
// As dateTime, but absent or unparseable gives the clock's now.
QDateTime dateTimeOrNow(const Field &field);
// The text forms of a list's elements, in order, nulls left out; any other value gives the empty list.
QStringList textList(const Field &field);

// Strict readers.
std::optional<QString> strictText(const Field &field);
// Any number, as a real.
std::optional<double> strictReal(const Field &field);
// A whole number; a real with a fraction fails.
std::optional<qint64> strictWhole(const Field &field);
// Any number, a fraction cut off toward zero.
std::optional<qint64> truncatedWhole(const Field &field);
std::optional<bool> strictBool(const Field &field);
std::optional<QJsonArray> strictArray(const Field &field);
std::optional<QJsonObject> strictObject(const Field &field);
// Text that must be there: absent fails as well.
QString requiredText(const Field &field);
// Text holding an ISO-8601 date or date-time; absent gives none, other kinds and text that does not
// parse fail.
std::optional<QDateTime> strictDateTime(const Field &field);
// As strictDateTime, and absent fails as well.
QDateTime requiredDateTime(const Field &field);

} // namespace JsonRead
