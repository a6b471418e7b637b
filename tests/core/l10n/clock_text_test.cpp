/*
 * Formats fixed moments with a pattern and checks the clock text in Arabic and English. The marker
 * follows the current locale, so the loop switches it for each case before formatting.
 */
#include "core/l10n/clock_text.h"

#include <gtest/gtest.h>

#include "core/l10n/app_strings.h"

TEST(ClockText, WritesTheMarkerOfTheLanguageShownAfterLatinDigits)
{
    const struct
    {
        const char *language;
        QTime time;
        // The patterns hold no AM/PM field, which in Qt alone would mean 24-hour time; the
        // expected text is still 12-hour with a marker added, so 20:23:07 gives "08:23:07 PM" and
        // 0:05 gives "12:05 AM".
        QString pattern;
        const char *text;
    } cases[] = {
        { "ar", QTime(0, 5), QStringLiteral("hh:mm"), "12:05 ص" },
        { "ar", QTime(9, 30), QStringLiteral("hh:mm"), "09:30 ص" },
        { "ar", QTime(12, 0), QStringLiteral("hh:mm"), "12:00 م" },
        { "ar", QTime(20, 23, 7), QStringLiteral("hh:mm:ss"), "08:23:07 م" },
        { "ar", QTime(14, 30), QStringLiteral("yyyy/MM/dd h:mm"), "2026/01/15 2:30 م" },
        { "en", QTime(0, 5), QStringLiteral("hh:mm"), "12:05 AM" },
        { "en", QTime(11, 59), QStringLiteral("hh:mm"), "11:59 AM" },
        { "en", QTime(20, 23, 7), QStringLiteral("hh:mm:ss"), "08:23:07 PM" },
        { "en", QTime(14, 30), QStringLiteral("yyyy/MM/dd h:mm"), "2026/01/15 2:30 PM" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        AppStrings::setCurrentLocale(QLocale(QString::fromLatin1(c.language)));
        EXPECT_EQ(ClockText::of(QDateTime(QDate(2026, 1, 15), c.time), c.pattern), QString::fromUtf8(c.text));
    }
    // The last case leaves English set, so Arabic is put back for whatever runs next.
    AppStrings::setCurrentLocale(QLocale(QLocale::Arabic));
}
