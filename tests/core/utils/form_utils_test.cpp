/*
 * Pins down, table by table, how amounts, ages, phone numbers and decimals are turned into display
 * text. The rows sit on the edges where the output changes form: unit thresholds, halves, signs,
 * digit counts and values too large for an integer. Only the age test depends on the time, and it
 * fixes the clock first.
 */
#include "core/utils/form_utils.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/clock.h"

// From 1000 up the amount is divided by 1000 and shown with at most one decimal, halves going up:
// 1250 gives 1.25, shown as 1.3. Below that, whole amounts have no decimals and others have two.
// Negative amounts stay below the threshold whatever their size, so -2500 is written out in full.
TEST(FormUtils, WritesShortMoneyInThousandsFromOneThousandUp)
{
    const struct
    {
        double amount;
        const char *text;
    } cases[] = {
        { 1500, "1.5 ألف ج" },
        { 2000, "2 ألف ج" },
        { 1000, "1 ألف ج" },
        { 1250, "1.3 ألف ج" },
        { 1000000, "1000 ألف ج" },
        { 999, "999 ج" },
        { 99.5, "99.50 ج" },
        { 0, "0 ج" },
        { 0.125, "0.13 ج" },
        { -2500, "-2500 ج" },
        { -12.5, "-12.50 ج" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormUtils::formatCurrency(c.amount), QString::fromUtf8(c.text));
    }
}

// Rounding comes before grouping, so 1234.6 becomes 1235 and then 1,235. The minus sign doesn't
// count as a place: -999 gets no comma.
TEST(FormUtils, WritesFullMoneyRoundedWithThousandsCommas)
{
    const struct
    {
        double amount;
        const char *text;
    } cases[] = {
        { 1234567, "1,234,567 ج" },
        { 1234.6, "1,235 ج" },
        { 0, "0 ج" },
        { 1000, "1,000 ج" },
        { 999, "999 ج" },
        { 100000, "100,000 ج" },
        { -1234567, "-1,234,567 ج" },
        { -999, "-999 ج" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormUtils::formatFullCurrency(c.amount), QString::fromUtf8(c.text));
    }
}

// Years and months start only past their limit, while hours and minutes start on it. 365 days is
// still 12 months (365 / 30 = 12.17, cut to 12) and 30 days is still days, but 3600 seconds is
// already an hour. Units are cut, not rounded: 731 days is 2 years and 23:59 is 23 hours. A time
// in the future reads as now.
TEST(FormUtils, WritesTheAgeOfATimeInItsLargestWholeUnit)
{
    // With the clock held still the ages are exact. On a running clock a row such as 59 seconds
    // could slip over into the next unit.
    ScopedTestClock clock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    const QDateTime now = clock->now();
    const qint64 day = 24 * 3600;
    const struct
    {
        QDateTime when;
        const char *text;
    } cases[] = {
        { now.addSecs(-400 * day), "1 سنة" },
        { now.addSecs(-731 * day), "2 سنة" },
        { now.addSecs(-365 * day), "12 شهر" },
        { now.addSecs(-31 * day), "1 شهر" },
        { now.addSecs(-30 * day), "30 يوم" },
        { now.addSecs(-day), "1 يوم" },
        { now.addSecs(-(23 * 3600 + 59 * 60)), "23 ساعة" },
        { now.addSecs(-3600), "1 ساعة" },
        { now.addSecs(-60), "1 دقيقة" },
        { now.addSecs(-59 * 60), "59 دقيقة" },
        { now.addSecs(-59), "الآن" },
        { now, "الآن" },
        { now.addSecs(2 * day), "الآن" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormUtils::timeAgo(c.when), QString::fromUtf8(c.text));
    }
}

// The ASCII digits are counted and regrouped, dropping the separators typed. Nine or eleven digits
// split after the third; twelve or more are cut into groups of 3, 2, 3 and 4 behind a plus, so
// 201012345678 becomes +201 01 234 5678. With eight or fewer the input comes back unchanged,
// separators included.
TEST(FormUtils, GroupsThePhonesDigitsByTheirCount)
{
    const struct
    {
        const char *input;
        const char *shown;
    } cases[] = {
        { "", "" }, { "12345", "12345" }, { "0101-234-5", "0101-234-5" }, // 8 digits: as typed
        { "+1234567", "+1234567" }, // the plus is no digit
        { "010123456", "010 123456" }, { "01012345678", "010 12345678" }, { "010 1234 5678", "010 12345678" },
        { "201012345678", "+201 01 234 5678" }, { "+20 101 234 5678", "+201 01 234 5678" },
        { "2010123456789", "+201 01 234 5678" }, // a 13th digit is not shown
        { "٠١٠١٢٣٤٥٦٧٨", "٠١٠١٢٣٤٥٦٧٨" }, // Arabic-Indic digits are not counted
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FormUtils::formatPhone(QString::fromUtf8(c.input)), QString::fromUtf8(c.shown));
    }
}

// Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3. What counts as a half is judged on
// the stored double, not on the decimal as typed. A negative value that rounds to nothing loses
// its sign: -0.04 gives 0.0.
TEST(FormUtils, WritesFixedPointFromTheExactValueWithHalvesUp)
{
    const struct
    {
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        { 87.5, 1, "87.5" },
        { 100, 1, "100.0" },
        { 200.0 / 3, 1, "66.7" },
        { 12.5, 0, "13" }, // the C library's printf gives "12"
        { 2.5, 0, "3" },
        { 0.5, 0, "1" },
        { 0.125, 2, "0.13" },
        { 1.005, 2, "1.00" }, // the double just below 1.005 is no half
        { 87.45, 1, "87.5" }, // the double just above 87.45
        { 1234567.25, 1, "1234567.3" },
        { 0, 1, "0.0" },
        { -0.04, 1, "0.0" },
        { -2.5, 0, "-3" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormUtils::fixedHalfUp(c.value, c.decimals), QString::fromUtf8(c.text));
    }
}

// The last three rows are values no qint64 can hold. Converting them with a plain cast is
// undefined in C++, so NaN must give 0 and huge amounts must stop at the nearest limit.
TEST(FormUtils, CutsAnAmountTowardsZeroToItsWholePart)
{
    const struct
    {
        double amount;
        qint64 whole;
    } cases[] = {
        { 412.9, 412 },
        { 400.0, 400 },
        { 0.99, 0 },
        { -0.5, 0 },
        { -12.5, -12 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { 1e300, std::numeric_limits<qint64>::max() },
        { -1e300, std::numeric_limits<qint64>::min() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(FormUtils::wholePart(c.amount), c.whole);
    }
}

// The amount is cut, not rounded, so 120.6 shows 120, and -0.5 becomes a plain 0 without a minus.
// A unit passed in is appended as it stands, so it has to bring its own leading space.
TEST(FormUtils, ShowsTheWholePartOfAnAmountWithItsUnit)
{
    const struct
    {
        double amount;
        const char *unit;
        const char *text;
    } cases[] = {
        { 350.75, nullptr, "350 ج" },
        { -20, nullptr, "-20 ج" },
        { 0, nullptr, "0 ج" },
        { -0.5, nullptr, "0 ج" },
        { 120.6, " جنيه", "120 جنيه" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        // A null unit means the call is made without a second argument, which tests the default
        // unit.
        const QString text = c.unit ? FormUtils::wholeCurrency(c.amount, QString::fromUtf8(c.unit))
                                    : FormUtils::wholeCurrency(c.amount);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}
