#include "features/auth/presentation/auth_form_validators.h"

#include <QRegularExpression>

#include "core/utils/form_validators.h"

namespace {

const QString emailRequired = QStringLiteral("البريد الإلكتروني مطلوب");
const QString emailInvalid = QStringLiteral("البريد الإلكتروني غير صحيح");

// What is left of an assistant's number once the blanks at both ends, and the blanks and dashes
// people type between groups of digits, are gone.
QString compactPhone(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ -]"));
    QString compact = text.trimmed();
    compact.remove(separators);
    return compact;
}

} // namespace

std::optional<QString> AuthFormValidators::email(const QString &text)
{
    // ASCII only, whole text: a blank or line break before or after the address is refused rather
    // than silently trimmed, so the address sent is always the one shown.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_.!#$%&'*+/=?^`{|}~-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,}")));
    if (text.isEmpty())
        return emailRequired;
    if (!shape.match(text).hasMatch())
        return emailInvalid;
    return std::nullopt;
}

std::optional<QString> AuthFormValidators::password(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("كلمة المرور مطلوبة");
    if (text.size() < 6)
        return QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل");
    return std::nullopt;
}

std::optional<QString> AuthFormValidators::confirmation(const QString &text, const QString &password)
{
    if (text != password)
        return QStringLiteral("كلمات المرور غير متطابقة");
    return std::nullopt;
}

std::optional<QString> AuthFormValidators::identifier(const QString &text, bool isPhoneLogin)
{
    if (!isPhoneLogin)
        return email(text);
    if (text.isEmpty())
        return QStringLiteral("رقم الهاتف مطلوب");
    // Assistant accounts are registered under the digits of a valid mobile number; anything else
    // would build an address that cannot belong to anyone.
    return FormValidators::phone(compactPhone(text));
}

std::optional<QString> AuthFormValidators::requiredName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("الاسم مطلوب");
    return std::nullopt;
}

std::optional<QString> AuthFormValidators::requiredPhone(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("رقم الهاتف مطلوب");
    return std::nullopt;
}
