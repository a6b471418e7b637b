/*
 * Turns payment values into display text and typed amounts back into numbers. The enumeration
 * functions ask AppStrings for the language on each call and fall back to a fixed text after their
 * switch, so they return a label for any value. wholeAmount is for display only: parseAmount does
 * not accept its result, because of the currency.
 */
#include "features/payments/presentation/payment_texts.h"

#include <QLocale>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/utils/form_utils.h"

namespace PaymentTexts {

QString method(PaymentMethod method)
{
    const AppStrings strings = AppStrings::of();
    switch (method) {
    case PaymentMethod::cash:
        return strings.cash();
    case PaymentMethod::vodafoneCash:
        return strings.vodafoneCash();
    case PaymentMethod::bankTransfer:
        return strings.bankTransfer();
    case PaymentMethod::instaPay:
        return strings.instaPay();
    }
    return strings.cash();
}

QString category(ExpenseCategory category)
{
    const AppStrings strings = AppStrings::of();
    switch (category) {
    case ExpenseCategory::rent:
        return strings.rent();
    case ExpenseCategory::utilities:
        return strings.utilities();
    case ExpenseCategory::salary:
        return strings.salary();
    case ExpenseCategory::maintenance:
        return strings.maintenance();
    case ExpenseCategory::supplies:
        return strings.supplies();
    case ExpenseCategory::other:
        break;
    }
    return strings.other();
}

QString status(PaymentStatus status)
{
    const AppStrings strings = AppStrings::of();
    switch (status) {
    case PaymentStatus::paid:
        return strings.paid();
    case PaymentStatus::partial:
        return strings.partial();
    case PaymentStatus::pending:
        return strings.pending();
    case PaymentStatus::overdue:
        break;
    }
    return strings.pick(u"متأخر", u"Overdue");
}

QString currency()
{
    return AppStrings::of().pick(u"ج", u"LE");
}

// With English as the language, 250.75 becomes "250 LE".
QString wholeAmount(double amount)
{
    return QString::number(FormUtils::wholePart(amount)) + u' ' + currency();
}

std::optional<double> parseAmount(const QString &text)
{
    const QString typed = text.trimmed();
    bool ok = false;
    // The C locale is tried first, so "12.5" reads the same whatever the system's language.
    // Arabic-Indic digits such as "٢٥٠" fail there and are read as 250 by the Egyptian Arabic
    // locale, which sets ok anew.
    double amount = QLocale::c().toDouble(typed, &ok);
    if (!ok)
        amount = QLocale(QLocale::Arabic, QLocale::Egypt).toDouble(typed, &ok);
    // Qt reads "inf" and "nan" as numbers, and NaN passes a test for <= 0, hence the separate
    // check for finite values. Empty text, "0" and "-5" end here too.
    if (!ok || !std::isfinite(amount) || amount <= 0)
        return std::nullopt;
    return amount;
}

} // namespace PaymentTexts
