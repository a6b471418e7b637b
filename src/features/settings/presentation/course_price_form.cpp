/*
 * Turns the texts typed in the price dialog into numbers and decides whether they make a price or
 * an impact question. The functions keep no state: each result depends on its arguments alone.
 * check() and impactQuestion() return either the finished value or the message to show, and both
 * read amounts through decimal().
 */
#include "features/settings/presentation/course_price_form.h"

#include <cmath>

#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"

std::optional<double> CoursePriceForm::decimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 CoursePriceForm::sessionsPerMonth(const QString &text)
{
    bool ok = false;
    // Whole numbers only: "8.5" fails to parse and, like "0", "-3" or an empty text, ends up as 8.
    const qint64 sessions = text.trimmed().toLongLong(&ok);
    // None or a negative count would make the session price of a monthly price meaningless.
    return ok && sessions > 0 ? sessions : 8;
}

QString CoursePriceForm::monthlyAmount(const QString &sessionPriceText, const QString &sessionsPerMonthText)
{
    return FormUtils::fixedHalfUp(
        decimal(sessionPriceText).value_or(0) * double(sessionsPerMonth(sessionsPerMonthText)), 0);
}

// Drops a closing ".0", so "50.0" becomes "50", while "37.5" stays as it is.
QString CoursePriceForm::editText(double price)
{
    QString text = WireFormats::realText(price);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

std::variant<CoursePriceValues, QString> CoursePriceForm::check(const CoursePriceDraft &draft)
{
    if (!draft.subjectName)
        return QStringLiteral("يرجى اختيار المادة");
    const std::optional<double> session = decimal(draft.sessionPriceText);
    const std::optional<double> monthly = decimal(draft.monthlyPriceText);
    // Zero and negative amounts count as not entered, just like text that is no number.
    const bool hasSession = session && *session > 0;
    const bool hasMonthly = monthly && *monthly > 0;
    if (draft.perSessionBilling && !hasSession)
        return QStringLiteral("يرجى إدخال سعر حصة صحيح (أكبر من 0)");
    if (draft.monthlyBilling && !hasMonthly)
        return QStringLiteral("يرجى إدخال اشتراك شهري صحيح (أكبر من 0)");
    if (!hasSession && !hasMonthly)
        return QStringLiteral("يرجى إدخال سعر الحصة أو الاشتراك الشهري (قيمة أكبر من 0)");

    CoursePriceValues values;
    values.subjectName = *draft.subjectName;
    values.gradeLevel = draft.gradeLevel;
    values.sessionsPerMonth = sessionsPerMonth(draft.sessionsPerMonthText);
    // The count is at least 1 here, so the division is defined. With only a monthly price of 400
    // and 8 sessions, the session price becomes 50.
    values.sessionPrice = hasSession ? *session : *monthly / double(values.sessionsPerMonth);
    if (hasMonthly)
        values.monthlyPrice = monthly;
    return values;
}

std::variant<PriceImpactQuestion, QString> CoursePriceForm::impactQuestion(
    const CoursePriceDraft &draft, std::optional<double> editedMonthlyPrice)
{
    if (!draft.subjectName || draft.monthlyPriceText.trimmed().isEmpty())
        return QStringLiteral("يرجى اختيار المادة وتحديد السعر");
    const double newPrice = decimal(draft.monthlyPriceText).value_or(0);
    // An exact comparison: "400" or "400.0" against a stored 400 is refused. Without a stored
    // monthly price the test is skipped.
    if (editedMonthlyPrice && newPrice == *editedMonthlyPrice)
        return QStringLiteral("لم يتم تغيير السعر لتشغيل المحاكاة");
    return PriceImpactQuestion { *draft.subjectName, draft.gradeLevel, newPrice };
}
