#pragma once

#include <QString>

#include <optional>

#include "shared/models/models.h"

// The texts of the payment enumerations in the current language, as lists, pills and the
// payment dialogs show them.
namespace PaymentTexts {

QString method(PaymentMethod method);
QString category(ExpenseCategory category);
QString status(PaymentStatus status);

// "ج" in Arabic, "LE" in English.
QString currency();
// The amount cut towards zero to its whole part, a space and the currency: "250 ج".
QString wholeAmount(double amount);
// An amount typed by the user: a finite number above 0 (Western or Arabic-Indic digits, blanks
// around it allowed), else none.
std::optional<double> parseAmount(const QString &text);

} // namespace PaymentTexts
