/*
 * Checks form fields from the most basic fault to the most specific, so an empty field is told it
 * is required rather than badly formed. The first failing check decides the message. The phone
 * pattern is compiled once and shared by later calls; staffLoginEmail relies on asciiDigits.
 */
#include "core/utils/form_validators.h"

#include <QRegularExpression>

std::optional<QString> FormValidators::required(const QString &value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("مطلوب");
    return std::nullopt;
}

std::optional<QString> FormValidators::name(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return QStringLiteral("الاسم مطلوب");
    if (value->size() < 3)
        return QStringLiteral("الاسم يجب أن يكون 3 أحرف على الأقل");
    if (value->size() > 100)
        return QStringLiteral("الاسم طويل جداً");
    return std::nullopt;
}

std::optional<QString> FormValidators::phone(const std::optional<QString> &value)
{
    // Anchored on the whole text: a trailing line break must not slip past the end.
    static const QRegularExpression mobile(
        QRegularExpression::anchoredPattern(QStringLiteral("01[0125][0-9]{8}")));
    if (!value || value->isEmpty())
        return QStringLiteral("رقم الهاتف مطلوب");
    // The text is matched as typed, with no trimming: "010 12345678" fails because of its space.
    if (!mobile.match(*value).hasMatch())
        return QStringLiteral("رقم الهاتف غير صالح (مثال: 01012345678)");
    return std::nullopt;
}

QString FormValidators::asciiDigits(const QString &text)
{
    QString digits;
    for (const QChar ch : text) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits.append(ch);
    }
    return digits;
}

QString FormValidators::staffLoginEmail(const QString &phoneText, const QString &staffLoginDomain)
{
    // Separators do not change the address: "010-1234-5678" and "01012345678" give the same one.
    return asciiDigits(phoneText) + QLatin1Char('@') + staffLoginDomain;
}
