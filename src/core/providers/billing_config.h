#pragma once

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

#include "core/utils/enum_names.h"
#include "core/utils/json_write.h"

// The centre's billing system: a monthly subscription ("شهري"), payment for each session
// ("بالحصة"), each group by its own system ("مختلط"), or none ("معطّل").
enum class BillingType { monthly, perSession, mixed, disabled };
template<> struct EnumNames<BillingType>
{
    static constexpr const char *type = "BillingType";
    static constexpr std::array names { "monthly", "perSession", "mixed", "disabled" };
};

// What one monthly payment covers: a full month of 30 days, or sessionsPerCycle sessions.
enum class MonthlyPaymentMode { calendarMonth, sessionCount };
template<> struct EnumNames<MonthlyPaymentMode>
{
    static constexpr const char *type = "MonthlyPaymentMode";
    static constexpr std::array names { "calendarMonth", "sessionCount" };
};

// How the centre bills its students, from the centre row's "billing_config". The defaults are the
// configuration the centre context holds until that row is read. It has no value equality.
struct BillingConfig
{
    BillingType billingType = BillingType::monthly;
    MonthlyPaymentMode monthlyPaymentMode = MonthlyPaymentMode::calendarMonth;
    qint64 sessionsPerCycle = 8;
    bool allowMixedBilling = false;
    // Sessions a student may attend unpaid before being warned.
    qint64 graceSessions = 2;
    // Sessions of debt after which attendance is refused.
    qint64 maxDebtSessions = 4;
    bool requirePrepayment = false;

    struct Changes
    {
        std::optional<BillingType> billingType {};
        std::optional<MonthlyPaymentMode> monthlyPaymentMode {};
        std::optional<qint64> sessionsPerCycle {};
        std::optional<qint64> graceSessions {};
        std::optional<qint64> maxDebtSessions {};
    };

    // Values are read strictly (JsonReadError on another kind); unknown texts of the billing type
    // and the monthly mode give monthly and calendarMonth.
    static BillingConfig fromJson(const QJsonObject &json);
    // The 7 keys with the backend's texts ("per_session", "session_count").
    JsonFields toJson() const;
    // Replaces the fields of `changes` that are set; the two switches are carried over (to change
    // them, copy the value and assign the field).
    BillingConfig copyWith(const Changes &changes) const;
    // "كل 12 حصص" for sessionCount, "كل شهر كامل (30 يوم)" for calendarMonth.
    QString monthlyModeArabic() const;

    // The backend's texts of the enumerations.
    static QString billingTypeWireName(BillingType type);
    // "شهري", "بالحصة", "مختلط" or "معطّل", in every language.
    static QString billingTypeArabic(BillingType type);
    static QString monthlyPaymentModeWireName(MonthlyPaymentMode mode);
};
