#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "features/settings/bloc/course_prices_event.h"

// What the price dialog holds when the user saves: the choices and the texts as typed (hidden
// fields included), and the centre's billing type as flags.
struct CoursePriceDraft
{
    std::optional<QString> subjectName;
    // None: the price for every grade.
    std::optional<QString> gradeLevel;
    QString sessionPriceText;
    QString monthlyPriceText;
    QString sessionsPerMonthText;
    bool monthlyBilling = false;
    bool perSessionBilling = false;
};

// The rules of the price dialog, apart from its widgets.
namespace CoursePriceForm {

// A price as typed: a finite decimal number, blanks around it allowed; none otherwise.
std::optional<double> decimal(const QString &text);
// The sessions a month covers: a whole number above 0, else 8.
qint64 sessionsPerMonth(const QString &text);
// The session price (0 when it is not a number) times the sessions a month, rounded to a whole
// number: "400".
QString monthlyAmount(const QString &sessionPriceText, const QString &sessionsPerMonthText);
// A stored price as the dialog shows it for editing, every decimal kept: "37.5", "50".
QString editText(double price);
// The price to save, or the message that refuses the draft. Without a session price the monthly
// price is shared over the sessions of a month.
std::variant<CoursePriceValues, QString> check(const CoursePriceDraft &draft);
// The question of an impact analysis, or the message that refuses it: it needs a subject and a
// monthly price that differs from `editedMonthlyPrice` (the edited price's; none for a new one).
std::variant<PriceImpactQuestion, QString> impactQuestion(
    const CoursePriceDraft &draft, std::optional<double> editedMonthlyPrice);

} // namespace CoursePriceForm
