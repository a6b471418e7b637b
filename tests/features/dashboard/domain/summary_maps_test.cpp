/*
 * Checks how the mapper reads the centre pulse and the financial forecast from JSON, and how a
 * forecast turns its days into month progress. Each mapping case converts a variant map to a JSON
 * object, reads it and compares the result with an expected value whose untouched fields keep
 * their defaults. A value of the wrong kind counts as missing here, unlike the summary's own
 * counts, where a text in place of a number raises an error.
 */
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "features/dashboard/data/dashboard_summary_mapper.h"
#include "support/qt_printers.h"

TEST(CenterPulse, ReadsEachValueByItsKindAndTakesAnyOtherKindAsAbsent)
{
    // Sets the score alone, so the comparison also proves that the other fields stayed at their
    // defaults.
    const auto scoreOf = [](int score) {
        CenterPulse pulse;
        pulse.score = score;
        return pulse;
    };
    // Only a real boolean counts as a flag: the text "true" and the number 1 both read as false,
    // which leaves has_courses as the single true entry in the expected checklist.
    const QVariantMap checklist { { "has_courses", true }, { "has_groups", "true" }, { "has_students", 1 },
        { "has_invoices", false } };
    // Scores lose their fraction and are not rounded: 89.9 gives 89, not 90, and -3.7 gives -3,
    // not -4. The second also shows that a negative score is kept and not raised to 0.
    const struct
    {
        const char *name;
        QVariantMap map;
        CenterPulse expected;
    } cases[] = {
        { "an empty map", {}, CenterPulse {} },
        { "every key of its kind",
            { { "score", 78 }, { "message", "منتظم" }, { "status", "ready" }, { "is_new_center", true },
                { "checklist", checklist } },
            CenterPulse { 78, "منتظم", "ready", true, CenterSetupChecklist { true, false, false, false } } },
        { "a real score is cut to its whole part", { { "score", 89.9 } }, scoreOf(89) },
        { "a negative real score is cut toward zero", { { "score", -3.7 } }, scoreOf(-3) },
        { "a score as text", { { "score", "75" } }, CenterPulse {} },
        { "a flag as text", { { "is_new_center", "true" } }, CenterPulse {} },
        { "a message and a status that are no texts", { { "message", 12 }, { "status", false } },
            CenterPulse {} },
        { "a checklist that is no map", { { "checklist", QVariantList { true, true } } }, CenterPulse {} },
        { "a null score", { { "score", QVariant::fromValue(nullptr) } }, CenterPulse {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion settles the JSON kind that the mapper sees: int and double both become
        // numbers, a variant list an array, and the nullptr variant a JSON null.
        const CenterPulse read = DashboardSummaryMapper::centerPulseOf(QJsonObject::fromVariantMap(c.map));
        // Comparing field by field lets a failure name the field that differs.
        EXPECT_EQ(read.score, c.expected.score);
        EXPECT_EQ(read.message, c.expected.message);
        EXPECT_EQ(read.status, c.expected.status);
        EXPECT_EQ(read.isNewCenter, c.expected.isNewCenter);
        EXPECT_EQ(read.checklist, c.expected.checklist);
    }
}

TEST(FinancialForecast, ReadsEachValueByItsKindAndTakesAnyOtherKindAsAbsent)
{
    // The `auto` parameter accepts each case's own lambda, which changes a default forecast only
    // in the fields the case is about.
    const auto forecast = [](auto change) {
        FinancialForecast f;
        change(f);
        return f;
    };
    // One wrong entry spoils the whole list of tips: a text followed by the number 3 gives the
    // default forecast, without the good text that stood before it.
    const struct
    {
        const char *name;
        QVariantMap map;
        FinancialForecast expected;
    } cases[] = {
        { "an empty map", {}, FinancialForecast {} },
        { "whole and real numbers are both numbers",
            { { "has_data", true }, { "current_revenue", 1200 }, { "projected_revenue", 2500.5 },
                { "growth_percent", -3.6 }, { "days_passed", 15 }, { "days_total", 31.0 } },
            forecast([](FinancialForecast &f) {
                f.hasData = true;
                f.currentRevenue = 1200;
                f.projectedRevenue = 2500.5;
                f.growthPercent = -3.6;
                f.daysPassed = 15;
                // The map holds 31.0, a real number without a fraction, and it still fills this
                // whole-number field.
                f.daysTotal = 31;
            }) },
        { "a list of texts", { { "tips", QVariantList { "أضف مجموعة", "سجّل الدفعات" } } },
            forecast([](FinancialForecast &f) {
                f.tips = { "أضف مجموعة", "سجّل الدفعات" };
            }) },
        { "a list holding a number", { { "tips", QVariantList { "أضف مجموعة", 3 } } }, FinancialForecast {} },
        { "tips that are one text", { { "tips", "أضف مجموعة" } }, FinancialForecast {} },
        { "a flag as text", { { "has_data", "true" } }, FinancialForecast {} },
        { "numbers as text",
            { { "pending_invoices", "250" }, { "days_total", "30" }, { "growth_percent", "12.4" } },
            FinancialForecast {} },
        { "a status that is no text", { { "status", 2 } }, FinancialForecast {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            DashboardSummaryMapper::financialForecastOf(QJsonObject::fromVariantMap(c.map)), c.expected);
    }
}

TEST(FinancialForecast, MonthProgressStaysWithinTheBar)
{
    // Progress is passed / total held between 0 and 1: 15/30 gives 0.5, 45/30 would be 1.5 and
    // gives 1, and -3/30 gives 0. A total of 0 or -2 gives 0 as well, so neither a division by
    // zero nor a negative share reaches the bar.
    const struct
    {
        qint64 passed;
        qint64 total;
        double progress;
    } cases[] = { { 15, 30, 0.5 }, { 45, 30, 1.0 }, { 5, 0, 0.0 }, { 5, -2, 0.0 }, { -3, 30, 0.0 },
        { 0, 30, 0.0 } };
    for (const auto &c : cases) {
        // These cases have no name, so the trace shows the two numbers, for example 45/30.
        SCOPED_TRACE(testing::Message() << c.passed << "/" << c.total);
        FinancialForecast forecast;
        forecast.daysPassed = c.passed;
        forecast.daysTotal = c.total;
        EXPECT_DOUBLE_EQ(forecast.monthProgress(), c.progress);
    }
}
