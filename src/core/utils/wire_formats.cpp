/*
 * Writes dates, times and real numbers as text and reads ISO-8601 text back. isoDateTime takes its
 * zone from zoneSuffix; parseIsoDateTime first tries a strict reader of the 24-character UTC form
 * and falls back to a regular expression for whatever that reader turns down. realText chooses
 * plain or exponent notation by magnitude and sends only the latter through trimExponent. The
 * functions can be called in any order.
 */
#include "core/utils/wire_formats.h"

#include <QRegularExpression>

#include <cmath>

#include "core/utils/local_offset.h"

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString zoneSuffix(const QDateTime &value)
{
    // The letter matters when the text is read back: "Z" gives a UTC value again, while "+00:00"
    // would give a local one.
    if (value.timeSpec() == Qt::UTC)
        return QStringLiteral("Z");
    const int offset = offsetFromUtcOf(value);
    // The sign is set aside first, since dividing a negative offset would put a minus into both
    // parts: -12600 seconds is 210 minutes, written "-03:30".
    const int minutes = std::abs(offset) / 60;
    return (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + twoDigits(minutes / 60)
        + QLatin1Char(':') + twoDigits(minutes % 60);
}

// Qt writes exponents with at least two digits ("1e-07"); the form we write has none padded ("1e-7").
QString trimExponent(QString text)
{
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(QLatin1Char('+')) || exponent.startsWith(QLatin1Char('-'))) {
        sign = exponent.left(1);
        exponent.remove(0, 1);
    }
    // The size test keeps the last digit, so an exponent made only of zeros still ends as "0".
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QLatin1Char('e') + sign + exponent;
}

// Digits at `from` .. `from + count` as a number; -1 when any is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // The whole range must lie inside `text`; parseCanonicalUtc ensures this by testing the length
    // before it calls.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::optional<QDateTime> parseCanonicalUtc(QStringView text)
{
    // The length is tested first, which keeps the fixed positions after it, and those read below,
    // within the text.
    if (text.size() != 24 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':' || text[19] != u'.' || text[23] != u'Z')
        return std::nullopt;
    const QDate date(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const QTime time(
        digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2), digitsAt(text, 20, 3));
    // Turns down well-placed digits that name no real moment, such as 2025-02-30 or 24:00:00. The
    // expression in parseIsoDateTime then sees the same text and ends in none as well.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

namespace WireFormats {

QString isoDateTime(const QDateTime &value)
{
    // Date and time are the value's own clock reading, not converted, so the suffix has to come
    // from the same value to name the same instant.
    return value.date().toString(Qt::ISODate) + QLatin1Char('T')
        + value.time().toString(QStringLiteral("HH:mm:ss.zzz")) + zoneSuffix(value);
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    // The form this program writes for a UTC value, "2025-03-04T16:30:00.000Z", read without the
    // expression below: caches of thousands of records are read on the UI thread.
    if (const std::optional<QDateTime> utc = parseCanonicalUtc(text))
        return utc;
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction and 8 the zone. The zone sits
    // inside the optional time part, so a date alone cannot carry one. Being static, the pattern
    // is built only once.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((\d{4})-(\d{2})-(\d{2}))"
                       R"((?:[Tt ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)"
                       R"( ?([Zz]|[+-]\d{2}(?::?\d{2})?)?)?)")));
    const QRegularExpressionMatch match = pattern.match(text.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(
        match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        // Padding and cutting give exactly three digits: "5" becomes 500 ms, "123456" becomes 123
        // (cut, not rounded), and no fraction becomes 0. Missing seconds also read as 0.
        const QString fraction = (match.captured(7) + QStringLiteral("000")).left(3);
        time = QTime(match.capturedView(4).toInt(), match.capturedView(5).toInt(),
            match.capturedView(6).toInt(), fraction.toInt());
        if (!time.isValid())
            return std::nullopt;
    }

    const QStringView zone = match.capturedView(8);
    if (zone.isEmpty()) {
        // A valid date and a valid time may still form no valid local date-time, so the pair is
        // tested again.
        const QDateTime local(date, time);
        return local.isValid() ? std::optional(local) : std::nullopt;
    }
    // The clock reading is taken as UTC for now; a numeric zone is subtracted from it below.
    const QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return utc;
    // "+0200" and "+02:00" both leave "0200", while "+02" leaves two digits and so has 0 minutes.
    QString digits = zone.mid(1).toString().remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    // "18:30+02:00" has an offset of 7200, so 18:30 moves back to 16:30 UTC before it is turned
    // into local time.
    return utc.addSecs(-offset).toLocalTime();
}

QString calendarDate(const QDateTime &value)
{
    return calendarDate(value.toLocalTime().date());
}

QString calendarDate(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeOfDay(QTime time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString realText(double value)
{
    // NaN and the infinities get fixed words here, because QString::number would write "nan" and
    // "inf".
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // Zero must be caught before the magnitude test, which would send it to the exponent form.
    // Since -0.0 == 0, only the sign bit tells the two apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const double magnitude = std::abs(value);
    // 1e21 is written by Qt as "1e+21" and stays so; 1e-7 is written as "1e-07" and is trimmed to
    // "1e-7".
    if (magnitude >= 1e21 || magnitude < 1e-6)
        return trimExponent(QString::number(value, 'e', QLocale::FloatingPointShortest));
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number comes out bare, so 150 becomes "150" and then "150.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString epochMillisText(const QDateTime &value)
{
    return QString::number(value.toMSecsSinceEpoch());
}

} // namespace WireFormats
