/*
 * Checks how billing settings pass between a JSON object and BillingConfig: what an empty object
 * gives, which spellings are read, which value types are refused, and that settings written out
 * read back equal. row() turns literal text into the object fromJson() takes, and
 * expectSameSettings() compares two configs field by field, so a failed round trip names the
 * setting that was lost. The last tests cover copying and the text shown for a config or an
 * enumerator.
 */
#include "core/providers/billing_config.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"

namespace {

// Malformed text would not fail here: QJsonDocument gives a null document, whose object() is
// empty, and the case would quietly test the defaults. Keep the literals valid JSON.
QJsonObject row(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Uses EXPECT, so one run reports each field that differs. A setting added to BillingConfig must
// be added here too, or its loss in a round trip goes unnoticed.
void expectSameSettings(const BillingConfig &a, const BillingConfig &b)
{
    EXPECT_EQ(a.billingType, b.billingType);
    EXPECT_EQ(a.monthlyPaymentMode, b.monthlyPaymentMode);
    EXPECT_EQ(a.sessionsPerCycle, b.sessionsPerCycle);
    EXPECT_EQ(a.allowMixedBilling, b.allowMixedBilling);
    EXPECT_EQ(a.graceSessions, b.graceSessions);
    EXPECT_EQ(a.maxDebtSessions, b.maxDebtSessions);
    EXPECT_EQ(a.requirePrepayment, b.requirePrepayment);
}

} // namespace

TEST(BillingConfigFromJson, GivesTheDefaultsForAnEmptyMap)
{
    const BillingConfig c = BillingConfig::fromJson(QJsonObject());
    EXPECT_EQ(c.billingType, BillingType::monthly);
    EXPECT_EQ(c.monthlyPaymentMode, MonthlyPaymentMode::calendarMonth);
    EXPECT_EQ(c.sessionsPerCycle, 8);
    EXPECT_FALSE(c.allowMixedBilling);
    EXPECT_EQ(c.graceSessions, 2);
    EXPECT_EQ(c.maxDebtSessions, 4);
    EXPECT_FALSE(c.requirePrepayment);
}

TEST(BillingConfigFromJson, ReadsTheWireNamesExactly)
{
    // A missing mode key leaves the calendar month, as the disabled case shows. An unknown
    // spelling does not throw: PER_SESSION and perSession both read as monthly, the default.
    const struct
    {
        const char *json;
        BillingType type;
        MonthlyPaymentMode mode;
    } cases[] = {
        { R"({"billing_type": "per_session", "monthly_payment_mode": "session_count"})",
            BillingType::perSession, MonthlyPaymentMode::sessionCount },
        { R"({"billing_type": "mixed", "monthly_payment_mode": "calendar_month"})", BillingType::mixed,
            MonthlyPaymentMode::calendarMonth },
        { R"({"billing_type": "disabled"})", BillingType::disabled, MonthlyPaymentMode::calendarMonth },
        { R"({"billing_type": "PER_SESSION", "monthly_payment_mode": "SESSION_COUNT"})", BillingType::monthly,
            MonthlyPaymentMode::calendarMonth },
        { R"({"billing_type": "perSession", "monthly_payment_mode": "sessionCount"})", BillingType::monthly,
            MonthlyPaymentMode::calendarMonth },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const BillingConfig config = BillingConfig::fromJson(row(c.json));
        EXPECT_EQ(config.billingType, c.type);
        EXPECT_EQ(config.monthlyPaymentMode, c.mode);
    }
    // A known key with the wrong JSON type throws instead of falling back: a number for a name,
    // the string "8" for a count, 2.5 for a whole number, and "false" or 0 for a switch.
    for (const char *json :
        { R"({"billing_type": 1})", R"({"sessions_per_cycle": "8"})", R"({"grace_sessions": 2.5})",
            R"({"require_prepayment": "false"})", R"({"allow_mixed_billing": 0})" }) {
        SCOPED_TRACE(json);
        EXPECT_THROW(BillingConfig::fromJson(row(json)), JsonReadError);
    }
}

TEST(BillingConfigToJson, WritesSevenKeysThatReadBackToTheSameSettings)
{
    // Each field differs from its default (12 against 8, 1 against 2, 3 against 4, both switches
    // on), so a key dropped on the way would come back as the default and fail the comparison.
    const BillingConfig c { .billingType = BillingType::perSession,
        .monthlyPaymentMode = MonthlyPaymentMode::sessionCount,
        .sessionsPerCycle = 12,
        .allowMixedBilling = true,
        .graceSessions = 1,
        .maxDebtSessions = 3,
        .requirePrepayment = true };
    const JsonFields written = c.toJson();
    // The order counts too: this list is not alphabetical, as the keys of a QJsonObject would be.
    EXPECT_EQ(written.keys(),
        (QStringList { "billing_type", "monthly_payment_mode", "sessions_per_cycle", "allow_mixed_billing",
            "grace_sessions", "max_debt_sessions", "require_prepayment" }));
    EXPECT_EQ(written.value("billing_type").toString(), "per_session");
    EXPECT_EQ(written.value("monthly_payment_mode").toString(), "session_count");
    expectSameSettings(BillingConfig::fromJson(written), c);
    // Walks the enumeration itself, so a billing type added later is covered without a change
    // here.
    for (BillingType type : enumValues<BillingType>()) {
        SCOPED_TRACE(enumName(type).toStdString());
        EXPECT_EQ(BillingConfig::fromJson(BillingConfig { .billingType = type }.toJson()).billingType, type);
    }
}

TEST(BillingConfigCopy, CopyWithKeepsTheSwitchesAndAPlainCopyChangesThem)
{
    const BillingConfig c { .allowMixedBilling = true, .requirePrepayment = true };
    // The switches are not named in the argument and must stay true. A graceSessions of 0 has to
    // count as given, not as left out.
    const BillingConfig perSession
        = c.copyWith({ .billingType = BillingType::perSession, .graceSessions = 0 });
    EXPECT_EQ(perSession.billingType, BillingType::perSession);
    EXPECT_EQ(perSession.graceSessions, 0);
    EXPECT_TRUE(perSession.allowMixedBilling);
    EXPECT_TRUE(perSession.requirePrepayment);

    // Starts from switches that are on, so the false read back at the end comes from these two
    // assignments.
    BillingConfig switchedOff = perSession;
    switchedOff.allowMixedBilling = false;
    switchedOff.requirePrepayment = false;
    EXPECT_FALSE(BillingConfig::fromJson(switchedOff.toJson()).requirePrepayment);
    EXPECT_FALSE(BillingConfig::fromJson(switchedOff.toJson()).allowMixedBilling);
}

TEST(BillingConfigText, LabelsTheMonthlyMode)
{
    // The session label must carry the cycle length, here 12; the calendar label is fixed text
    // without the default 8.
    EXPECT_EQ(
        (BillingConfig { .monthlyPaymentMode = MonthlyPaymentMode::sessionCount, .sessionsPerCycle = 12 }
                .monthlyModeArabic()),
        "كل 12 حصص");
    EXPECT_EQ(BillingConfig {}.monthlyModeArabic(), "كل شهر كامل (30 يوم)");
    EXPECT_EQ(enumText(BillingType::perSession), "BillingType.perSession");
}
