/*
 * Pins the minute arithmetic behind time slots. An end is the start's minutes since midnight plus
 * the rounded duration, and it is not wrapped at 1440, so the same number serves the day check,
 * the 24-hour text and the Arabic 12-hour display. The second test takes stored texts through the
 * reader and the display.
 */
#include <gtest/gtest.h>

#include "core/utils/slot_times.h"

TEST(SlotTimes, AnEndIsTheStartPlusTheRoundedDurationAndMustStayWithinTheDay)
{
    const struct
    {
        const char *name;
        QTime start;
        double duration;
        int end;
        bool fits;
        const char *text;
        const char *shown;
    } cases[] = {
        { "afternoon", QTime(16, 0), 90, 1050, true, "17:30", "5:30 م" },
        { "ends at midnight", QTime(22, 30), 90, 1440, true, "24:00", "12:00 ص" },
        { "runs past midnight", QTime(23, 0), 90, 1470, false, "24:30", "12:30 ص" },
        { "half a minute rounds up", QTime(9, 5), 59.5, 605, true, "10:05", "10:05 ص" },
        { "from midnight", QTime(0, 0), 30, 30, true, "00:30", "12:30 ص" },
        { "noon", QTime(11, 5), 60, 725, true, "12:05", "12:05 م" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // For 09:05 and 59.5 minutes this is 545 + 60 = 605, written as 10:05.
        const int end = SlotTimes::endMinutes(c.start, c.duration);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(SlotTimes::fitsInDay(SlotTimes::minutesOf(c.start), end), c.fits);
        EXPECT_EQ(SlotTimes::text(end), QString::fromUtf8(c.text));
        EXPECT_EQ(SlotTimes::display(end), QString::fromUtf8(c.shown));
    }
    // An end must also lie after its start: equal or earlier does not fit.
    EXPECT_FALSE(SlotTimes::fitsInDay(600, 600));
    EXPECT_FALSE(SlotTimes::fitsInDay(600, 540));
}

TEST(SlotTimes, StoredTextsAreReadAndShownOrLeftAsTheyAre)
{
    const struct
    {
        const char *text;
        std::optional<int> minutes;
        const char *shown;
    } cases[] = {
        { "16:00", 960, "4:00 م" },
        { "9:5", 545, "9:05 ص" },
        { "09:05:00", 545, "9:05 ص" },
        { "24:00", 1440, "12:00 ص" },
        { "24:30", std::nullopt, "12:30 ص" },
        { "", std::nullopt, "" },
        { "1600", std::nullopt, "1600" },
        { "ab:cd", std::nullopt, "ab:cd" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The reader accepts up to 1440, so "24:30" gives none although display() still shows it
        // as a time; text with no hour and minute is shown unchanged.
        EXPECT_EQ(SlotTimes::minutesOf(QString::fromUtf8(c.text)), c.minutes);
        EXPECT_EQ(SlotTimes::display(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
}
