/*
 * Builds display texts from amounts, times and phone numbers with plain string work. The money
 * texts start from fixed(), except wholeCurrency, which prints the integer that wholePart gives.
 * No state is kept between calls, and only timeAgo depends on more than its arguments, since it
 * reads the clock.
 */
#include "core/utils/form_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/clock.h"

namespace {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString FormUtils::formatCurrency(double amount)
{
    // The decimal appears only when the thousands do not divide evenly: 1500 leaves 500 and reads
    // "1.5", 2000 leaves 0 and reads "2".
    if (amount >= 1000) {
        const int decimals = std::fmod(amount, 1000) != 0 ? 1 : 0;
        return fixed(amount / 1000, decimals) + QStringLiteral(" ألف ج");
    }
    const int decimals = std::fmod(amount, 1) != 0 ? 2 : 0;
    return fixed(amount, decimals) + QStringLiteral(" ج");
}

QString FormUtils::formatFullCurrency(double amount)
{
    const QString whole = fixed(amount, 0);
    int firstDigit = 0;
    // The sign is set aside before grouping; counted as a digit it would turn -123 into "-,123".
    while (firstDigit < whole.size() && !isAsciiDigit(whole.at(firstDigit)))
        ++firstDigit;
    QString grouped = whole.left(firstDigit);
    const QString digits = whole.mid(firstDigit);
    for (int i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: the 7 digits of 1234567 get
        // one before index 1 (6 left) and one before index 4 (3 left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped + QStringLiteral(" ج");
}

QString FormUtils::timeAgo(const QDateTime &dateTime)
{
    const qint64 elapsedMs = dateTime.msecsTo(Clock::instance().now());
    const qint64 days = elapsedMs / 86'400'000;
    const qint64 hours = elapsedMs / 3'600'000;
    const qint64 minutes = elapsedMs / 60'000;
    // The bounds are strict and the divisions drop the remainder: 365 days still read as 12 months
    // (365 / 30), 366 as 1 year, and 30 days stay days.
    if (days > 365)
        return QStringLiteral("%1 سنة").arg(days / 365);
    if (days > 30)
        return QStringLiteral("%1 شهر").arg(days / 30);
    if (days > 0)
        return QStringLiteral("%1 يوم").arg(days);
    if (hours > 0)
        return QStringLiteral("%1 ساعة").arg(hours);
    if (minutes < 1)
        return QStringLiteral("الآن");
    return QStringLiteral("%1 دقيقة").arg(minutes);
}

QString FormUtils::formatPhone(const QString &phone)
{
    if (phone.isEmpty())
        return phone;
    QString digits;
    for (QChar c : phone) {
        if (isAsciiDigit(c))
            digits += c;
    }
    // The length is judged after separators are dropped, so "010-1234-5678" counts as 11 digits.
    if (digits.size() < 9)
        return phone;
    if (digits.size() <= 11)
        return digits.left(3) + QLatin1Char(' ') + digits.mid(3);
    return QLatin1Char('+') + digits.left(3) + QLatin1Char(' ') + digits.mid(3, 2) + QLatin1Char(' ')
        + digits.mid(5, 3) + QLatin1Char(' ') + digits.mid(8, 4);
}

QString FormUtils::fixedHalfUp(double value, int decimals)
{
    // Qt rounds the exact binary value and sends an exact half away from zero (the C library's
    // printf would send it to the even digit: 12.5 -> "12").
    QString text = fixed(value, decimals);
    // The rounded text is searched, not the value: -0.04 is not zero, yet with one decimal it
    // would read "-0.0".
    const bool roundsToZero = std::none_of(
        text.cbegin(), text.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    if (roundsToZero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

qint64 FormUtils::wholePart(double amount)
{
    // NaN compares false with both limits below, so without this test it would reach the cast.
    if (std::isnan(amount))
        return 0;
    // 2^63 is the first double past the range; converting it or more is undefined.
    constexpr double limit = 9223372036854775808.0;
    if (amount >= limit)
        return std::numeric_limits<qint64>::max();
    if (amount <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(amount));
}

QString FormUtils::wholeCurrency(double amount, const QString &unit)
{
    // Going through an integer first is what loses the sign of -0.5.
    return QString::number(wholePart(amount)) + unit;
}
