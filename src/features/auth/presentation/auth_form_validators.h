#pragma once

#include <QString>

#include <optional>

// The checks of the sign-in and sign-up forms: an Arabic message under the field, or nothing when
// the text is acceptable. They judge the text as typed, blanks included, unless they say otherwise.
class AuthFormValidators final
{
public:
    AuthFormValidators() = delete;

    // Required, and the shape of an ordinary mail address: a local part that may hold "+" and the
    // other characters mail systems allow, an at sign, and a domain of dotted names ending in a
    // name of two or more characters (".online" and ".academy" included).
    static std::optional<QString> email(const QString &text);
    // Required; 6 characters or more (blanks count).
    static std::optional<QString> password(const QString &text);
    // Equal to the password as typed.
    static std::optional<QString> confirmation(const QString &text, const QString &password);

    // The sign-in identifier: an e-mail address, or in the assistants' mode a mobile number in the
    // form the phone validator accepts (blanks and dashes between the digits are allowed).
    static std::optional<QString> identifier(const QString &text, bool isPhoneLogin);

    // Sign-up's name and phone: required once the blanks at both ends are left out.
    static std::optional<QString> requiredName(const QString &text);
    static std::optional<QString> requiredPhone(const QString &text);
};
