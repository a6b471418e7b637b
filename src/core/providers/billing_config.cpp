/*
 * Converts the billing configuration between its JSON object and the typed struct, and supplies
 * the Arabic labels for it. Reading maps the backend's texts to enumerators and fills gaps with
 * defaults; writing goes back through the wire-name functions, whose texts must stay matched to
 * the comparisons made when reading. Changes are made on a copy, leaving the source value as it
 * was.
 */
#include "core/providers/billing_config.h"

#include "core/utils/json_read.h"

BillingConfig BillingConfig::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    BillingConfig c;
    // An absent value becomes an empty text, which matches no branch and so ends as monthly, like
    // an unknown one. Writing such a configuration back gives "monthly", not the text that was
    // read.
    const QString type = strictText(field(json, "billing_type")).value_or(QString());
    if (type == QLatin1String("per_session"))
        c.billingType = BillingType::perSession;
    else if (type == QLatin1String("mixed"))
        c.billingType = BillingType::mixed;
    else if (type == QLatin1String("disabled"))
        c.billingType = BillingType::disabled;
    else
        c.billingType = BillingType::monthly;
    const QString mode = strictText(field(json, "monthly_payment_mode")).value_or(QString());
    c.monthlyPaymentMode = mode == QLatin1String("session_count") ? MonthlyPaymentMode::sessionCount
                                                                  : MonthlyPaymentMode::calendarMonth;
    // The fallbacks here repeat the struct's member initialisers; change both together, or a
    // configuration read from an empty object will differ from a default-constructed one.
    c.sessionsPerCycle = strictWhole(field(json, "sessions_per_cycle")).value_or(8);
    c.allowMixedBilling = strictBool(field(json, "allow_mixed_billing")).value_or(false);
    c.graceSessions = strictWhole(field(json, "grace_sessions")).value_or(2);
    c.maxDebtSessions = strictWhole(field(json, "max_debt_sessions")).value_or(4);
    c.requirePrepayment = strictBool(field(json, "require_prepayment")).value_or(false);
    return c;
}

JsonFields BillingConfig::toJson() const
{
    // The wire names differ from the EnumNames texts, "per_session" against "perSession", and only
    // the wire names are recognised by fromJson.
    return JsonFields {
        { "billing_type", billingTypeWireName(billingType) },
        { "monthly_payment_mode", monthlyPaymentModeWireName(monthlyPaymentMode) },
        { "sessions_per_cycle", sessionsPerCycle },
        { "allow_mixed_billing", allowMixedBilling },
        { "grace_sessions", graceSessions },
        { "max_debt_sessions", maxDebtSessions },
        { "require_prepayment", requirePrepayment },
    };
}

BillingConfig BillingConfig::copyWith(const Changes &changes) const
{
    // Starting from a full copy is what carries over the fields that Changes does not have.
    BillingConfig copy = *this;
    copy.billingType = changes.billingType.value_or(billingType);
    copy.monthlyPaymentMode = changes.monthlyPaymentMode.value_or(monthlyPaymentMode);
    copy.sessionsPerCycle = changes.sessionsPerCycle.value_or(sessionsPerCycle);
    // Tests whether a value is set, not whether it is non-zero: a change to 0 grace sessions gives
    // 0, while an unset one keeps the current number.
    copy.graceSessions = changes.graceSessions.value_or(graceSessions);
    copy.maxDebtSessions = changes.maxDebtSessions.value_or(maxDebtSessions);
    return copy;
}

QString BillingConfig::monthlyModeArabic() const
{
    // The count is inserted as it stands and the noun after it stays the same for every number.
    if (monthlyPaymentMode == MonthlyPaymentMode::sessionCount)
        return QStringLiteral("كل ") + QString::number(sessionsPerCycle) + QStringLiteral(" حصص");
    return QStringLiteral("كل شهر كامل (30 يوم)");
}

QString BillingConfig::billingTypeArabic(BillingType type)
{
    switch (type) {
    case BillingType::monthly:
        return QStringLiteral("شهري");
    case BillingType::perSession:
        return QStringLiteral("بالحصة");
    case BillingType::mixed:
        return QStringLiteral("مختلط");
    case BillingType::disabled:
        break;
    }
    return QStringLiteral("معطّل");
}

QString BillingConfig::billingTypeWireName(BillingType type)
{
    switch (type) {
    case BillingType::monthly:
        return QStringLiteral("monthly");
    case BillingType::perSession:
        return QStringLiteral("per_session");
    case BillingType::mixed:
        return QStringLiteral("mixed");
    case BillingType::disabled:
        return QStringLiteral("disabled");
    }
    // Reached only by a value outside the enumerators; the text agrees with the fallback used when
    // reading.
    return QStringLiteral("monthly");
}

QString BillingConfig::monthlyPaymentModeWireName(MonthlyPaymentMode mode)
{
    return mode == MonthlyPaymentMode::sessionCount ? QStringLiteral("session_count")
                                                    : QStringLiteral("calendar_month");
}
