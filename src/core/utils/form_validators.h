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
};
