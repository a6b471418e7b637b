/*
 * Finds the month a payment belongs to and converts between months and their text keys. A month is
 * represented by its first day, so two dates in one month give equal results.
 */
#include "shared/models/payment_month.h"

#include <QRegularExpression>

#include "shared/models/models.h"

namespace PaymentMonth {

std::optional<QDate> parseKey(QStringView key)
{
    // Anchoring makes the whole text match, so "2024-03-15" is refused. "2024-13" passes the
    // pattern but fails the date check below.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})")));
    const QRegularExpressionMatch match = pattern.match(key.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate first(match.capturedView(1).toInt(), match.capturedView(2).toInt(), 1);
    if (!first.isValid())
        return std::nullopt;
    return first;
}

QString key(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM"));
}

std::optional<QDate> of(const Payment &payment)
{
    if (payment.monthYear) {
        if (const std::optional<QDate> month = parseKey(*payment.monthYear))
            return month;
    }
    if (payment.paidDate && payment.paidDate->isValid()) {
        // Converting to local time first matters near midnight: 31 January 23:00 UTC is already
        // February two hours further east.
        const QDate day = payment.paidDate->toLocalTime().date();
        return QDate(day.year(), day.month(), 1);
    }
    return std::nullopt;
}

} // namespace PaymentMonth
