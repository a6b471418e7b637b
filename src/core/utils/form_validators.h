#pragma once

#include <QString>

#include <optional>

// The validators of the forms' name and phone fields: an Arabic message, or nothing when the
// text is valid.
class FormValidators final
{
public:
    FormValidators() = delete;

    // Required: a text of blanks alone counts as empty ("مطلوب").
    static std::optional<QString> required(const QString &value);
    // Required; 3 to 100 characters.
    static std::optional<QString> name(const std::optional<QString> &value);
    // Required; an Egyptian mobile number of exactly 11 digits starting 010, 011, 012 or 015.
    static std::optional<QString> phone(const std::optional<QString> &value);

    // The characters 0 to 9 of `text` in order; other digits (Arabic-Indic ones) are not kept.
    static QString asciiDigits(const QString &text);
    // The address a staff member signs in with: the digits of the phone, an at sign and the staff
    // login domain. The sign-in page and the making of staff accounts must form it alike.
    static QString staffLoginEmail(const QString &phoneText, const QString &staffLoginDomain);
};
