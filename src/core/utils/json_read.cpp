/*
 * Looks values up in JSON objects and turns them into C++ types. The two steps are separate:
 * field, first or firstPath makes a Field, and a reader then takes it, which lets an error name
 * the key. Lenient readers mostly fall back on textOf and parse its result, while strict readers
 * test presence first and kind second, and report a mismatch through wrongKind. Both groups use
 * integralValue to decide what is a whole number, so they agree on 8.0. The clock is read only by
 * dateTimeOrNow.
 */
#include "core/utils/json_read.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

#include "core/utils/wire_formats.h"
#include "platform/clock.h"

namespace {

QString kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Never returns, so the strict readers can use the value right after the call without a branch of
// their own.
[[noreturn]] void wrongKind(const JsonRead::Field &field, const QString &wanted)
{
    throw JsonReadError(
        QStringLiteral("\"%1\" must be %2, not %3").arg(field.key, wanted, kindOf(field.value)));
}

// The whole number a JSON number stands for, when it has no fraction and fits 64 bits.
std::optional<qint64> integralValue(const QJsonValue &value)
{
    const double real = value.toDouble();
    // A fraction or an infinity ends here; 8.0 goes on and becomes 8.
    if (!std::isfinite(real) || std::trunc(real) != real)
        return std::nullopt;
    // Large whole numbers are kept exactly by Qt; toInteger gives them without the rounding of double.
    constexpr qint64 missing = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(missing);
    if (whole == missing)
        return std::nullopt;
    return whole;
}

} // namespace

// The message is stored as UTF-8, so what() must be decoded as such when keys or values hold
// Arabic text.
JsonReadError::JsonReadError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace JsonRead {

// A missing key yields an undefined value, so it needs no check of its own; isPresent treats it
// like null.
Field field(const QJsonObject &object, const QString &key)
{
    return Field { key, object.value(key) };
}

Field first(const QJsonObject &object, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        Field found = field(object, key);
        // A key that holds null is passed over: with {"a": null, "b": 1} the keys a, b give b.
        if (found.isPresent())
            return found;
    }
    // Keeping the first key's name lets a later "is missing" error name the preferred key. An
    // empty key list gives an empty name.
    return Field { keys.size() > 0 ? *keys.begin() : QString(), QJsonValue(QJsonValue::Undefined) };
}

Field firstPath(const QJsonObject &object, std::initializer_list<QStringList> paths)
{
    for (const QStringList &path : paths) {
        QJsonValue value = object;
        for (const QString &step : path) {
            // A step can be taken only inside an object; a list, text or null in the middle of the
            // path ends the descent.
            if (!value.isObject()) {
                value = QJsonValue(QJsonValue::Undefined);
                break;
            }
            value = value.toObject().value(step);
        }
        // The joined path becomes the field's name, so errors read "courses.name" rather than
        // "name".
        Field found { path.join(QLatin1Char('.')), value };
        // An empty path takes no step and still holds the whole object, which would otherwise
        // count as found.
        if (!path.isEmpty() && found.isPresent())
            return found;
    }
    return Field { paths.size() > 0 ? paths.begin()->join(QLatin1Char('.')) : QString(),
        QJsonValue(QJsonValue::Undefined) };
}

QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // The whole form is tried first, so large identifiers keep all their digits instead of
        // passing through a double.
        if (const auto whole = integralValue(value))
            return QString::number(*whole);
        return WireFormats::realText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

QString text(const Field &field, const QString &fallback)
{
    // The fallback replaces an absent field only; an empty text is present and comes back empty.
    return field.isPresent() ? textOf(field.value) : fallback;
}

std::optional<QString> optionalText(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    return textOf(field.value);
}

double number(const Field &field, double fallback)
{
    if (!field.isPresent())
        return fallback;
    if (field.value.isDouble())
        return field.value.toDouble();
    bool ok = false;
    const double parsed = textOf(field.value).trimmed().toDouble(&ok);
    // Qt also parses texts such as "inf" and "nan", so success alone is not enough.
    return ok && std::isfinite(parsed) ? parsed : fallback;
}

qint64 wholeNumber(const Field &field, qint64 fallback)
{
    if (!field.isPresent())
        return fallback;
    if (field.value.isDouble()) {
        // A number with a fraction is not cut: 12.5 falls through, its text "12.5" does not parse
        // as an integer, and the fallback is returned.
        if (const auto whole = integralValue(field.value))
            return *whole;
    }
    bool ok = false;
    const qint64 parsed = textOf(field.value).trimmed().toLongLong(&ok);
    // ok is also false for digits that overflow 64 bits. The text "8.0" gives the fallback too,
    // although the number 8.0 gives 8.
    return ok ? parsed : fallback;
}

std::optional<QDateTime> dateTime(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    return WireFormats::parseIsoDateTime(textOf(field.value));
}

QDateTime dateTimeOrNow(const Field &field)
{
    // The clock only for a date that is missing: a list of thousands of records reads none.
    if (std::optional<QDateTime> read = dateTime(field))
        return *std::move(read);
    return Clock::instance().now();
}

QStringList textList(const Field &field)
{
    QStringList texts;
    if (!field.value.isArray())
        return texts;
    for (const QJsonValue &element : field.value.toArray()) {
        // Skipped nulls shift later elements forward, so positions in the result need not match
        // those in the JSON list.
        if (!element.isNull() && !element.isUndefined())
            texts.append(textOf(element));
    }
    return texts;
}

std::optional<QString> strictText(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    // No conversion is made, unlike in optionalText: the number 8 throws here and would be "8"
    // there.
    if (!field.value.isString())
        wrongKind(field, QStringLiteral("text"));
    return field.value.toString();
}

std::optional<double> strictReal(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isDouble())
        wrongKind(field, QStringLiteral("a number"));
    return field.value.toDouble();
}

std::optional<qint64> strictWhole(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isDouble())
        wrongKind(field, QStringLiteral("a whole number"));
    const auto whole = integralValue(field.value);
    // The kind is right but the value is not, so the message shows the number itself, for instance
    // 8.5, instead of its kind.
    if (!whole) {
        throw JsonReadError(QStringLiteral("\"%1\" must be a whole number, not %2")
                                .arg(field.key, WireFormats::realText(field.value.toDouble())));
    }
    return whole;
}

std::optional<qint64> truncatedWhole(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isDouble())
        wrongKind(field, QStringLiteral("a number"));
    // Whole numbers leave here with their exact digits; only fractions and values that do not fit
    // continue.
    if (const auto whole = integralValue(field.value))
        return whole;
    const double real = std::trunc(field.value.toDouble());
    // The bound lies just under 2^63 (about 9.22e18), which keeps the cast below defined. -12.9
    // passes and gives -12; 1e19 throws.
    if (!std::isfinite(real) || real >= 9.2e18 || real <= -9.2e18)
        throw JsonReadError(QStringLiteral("\"%1\" is out of range").arg(field.key));
    return qint64(real);
}

std::optional<bool> strictBool(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isBool())
        wrongKind(field, QStringLiteral("true or false"));
    return field.value.toBool();
}

std::optional<QJsonArray> strictArray(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isArray())
        wrongKind(field, QStringLiteral("a list"));
    return field.value.toArray();
}

std::optional<QJsonObject> strictObject(const Field &field)
{
    if (!field.isPresent())
        return std::nullopt;
    if (!field.value.isObject())
        wrongKind(field, QStringLiteral("an object"));
    return field.value.toObject();
}

QString requiredText(const Field &field)
{
    if (!field.isPresent())
        throw JsonReadError(QStringLiteral("\"%1\" is missing").arg(field.key));
    // With absence ruled out, strictText either returns a text or throws, so the optional is never
    // empty here.
    return *strictText(field);
}

std::optional<QDateTime> strictDateTime(const Field &field)
{
    const std::optional<QString> text = strictText(field);
    // No text can only mean an absent field, because another kind has already thrown.
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> parsed = WireFormats::parseIsoDateTime(*text);
    if (!parsed)
        throw JsonReadError(QStringLiteral("\"%1\" is not a date: \"%2\"").arg(field.key, *text));
    return parsed;
}

QDateTime requiredDateTime(const Field &field)
{
    // This test must come first: strictDateTime returns none for an absent field, and
    // dereferencing that would be undefined.
    if (!field.isPresent())
        throw JsonReadError(QStringLiteral("\"%1\" is missing").arg(field.key));
    return *strictDateTime(field);
}

} // namespace JsonRead
