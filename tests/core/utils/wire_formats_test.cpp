/*
 * Pins the texts used for dates, times, real numbers and epoch milliseconds. Tests whose result
 * depends on the local zone set one first through ScopedTimeZone, since a local QDateTime gets its
 * offset from the zone in force. Reading is checked for instant and zone kind separately, and one
 * test passes written text back through the reader.
 */
#include "core/utils/wire_formats.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/scoped_time_zone.h"

namespace {

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

TEST(WireFormatsIsoDateTime, WritesMillisecondsAndTheZone)
{
    {
        // POSIX zone strings count hours west of Greenwich, so "EET-2" is two hours ahead of UTC
        // and "EST5" is five behind.
        ScopedTimeZone zone("EET-2");
        EXPECT_EQ(WireFormats::isoDateTime(local(2025, 3, 4, 0, 30, 5, 7)), "2025-03-04T00:30:05.007+02:00");
    }
    {
        ScopedTimeZone zone("EST5");
        EXPECT_EQ(WireFormats::isoDateTime(local(2025, 3, 4, 21, 0)), "2025-03-04T21:00:00.000-05:00");
    }
    EXPECT_EQ(WireFormats::isoDateTime(QDateTime(QDate(2025, 3, 4), QTime(16, 30), Qt::UTC)),
        "2025-03-04T16:30:00.000Z");
}

TEST(WireFormatsIsoDateTime, ReadsTheFormsTheBackendAndTheCachesWrite)
{
    ScopedTimeZone zone("EET-2");
    // 11:30 at -05 and 16:30 at +0000 both name this instant.
    const QDateTime utc1630(QDate(2025, 3, 4), QTime(16, 30), Qt::UTC);
    const struct
    {
        const char *text;
        QDateTime expected;
        bool utc;
    } cases[] = {
        { "2025-03-04", local(2025, 3, 4), false },
        { "2025-03-04T18:30", local(2025, 3, 4, 18, 30), false },
        { "2025-03-04 18:30:05", local(2025, 3, 4, 18, 30, 5), false },
        { "2025-03-04T18:30:00.5", local(2025, 3, 4, 18, 30, 0, 500), false },
        { "2025-03-04T18:30:00.123456+02:00", local(2025, 3, 4, 18, 30, 0, 123), false },
        { "2025-03-04T16:30:00+00:00", utc1630, false },
        { "2025-03-04T16:30:00.000000+0000", utc1630, false },
        { "2025-03-04T11:30:00-05", utc1630, false },
        { "2025-03-04T16:30:00Z", utc1630, true },
        { "2025-03-04T16:30:00.000z", utc1630, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = WireFormats::parseIsoDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch());
        // Only a trailing Z or z yields a UTC value; a numeric offset does not, not even +00:00.
        // The check above looks at the instant alone, where .5 counts as 500 ms and .123456 is cut
        // to 123 ms.
        EXPECT_EQ(parsed->timeSpec() == Qt::UTC, c.utc);
    }
}

TEST(WireFormatsIsoDateTime, GivesNoneForTextThatIsNoDate)
{
    // The last two have the very layout isoDateTime() writes, so matching the shape is not enough:
    // the day must exist and each digit must be one.
    for (const char *text : { "", "yesterday", "2025-13-01", "2025-02-30", "2025-03-04T25:00",
             "2025-03-04T18:61", "2025-3-4", "04/03/2025", "2025-03-04T18:30+25:00",
             "2025-03-04T18:30 garbage", "2025-02-30T10:00:00.000Z", "2025-03-04T1a:30:00.000Z" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(WireFormats::parseIsoDateTime(QString::fromLatin1(text)).has_value());
    }
}

TEST(WireFormatsIsoDateTime, ReadsBackWhatItWroteWithTheSameInstantAndZoneKind)
{
    ScopedTimeZone zone("EST5");
    for (const QDateTime &value :
        { local(2025, 3, 4, 21, 0, 59, 999), QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC) }) {
        const auto parsed = WireFormats::parseIsoDateTime(WireFormats::isoDateTime(value));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, value);
        // QDateTime's == compares instants, so a UTC value read back as local time would pass the
        // line above and is caught only here.
        EXPECT_EQ(parsed->timeSpec(), value.timeSpec());
    }
}

TEST(WireFormatsCalendarDate, TakesTheLocalDateNeverTheUtcOne)
{
    {
        ScopedTimeZone zone("EET-2");
        // 00:30 at two hours ahead is still 22:30 on the 3rd in UTC, so converting first would
        // write the wrong day.
        EXPECT_EQ(WireFormats::calendarDate(local(2025, 3, 4, 0, 30)), "2025-03-04");
        // A UTC value on the evening before is already the 4th here.
        EXPECT_EQ(
            WireFormats::calendarDate(QDateTime(QDate(2025, 3, 3), QTime(23, 30), Qt::UTC)), "2025-03-04");
    }
    {
        ScopedTimeZone zone("EST5");
        // Here the shift goes the other way: 21:00 at five hours behind is already 02:00 on the
        // 5th in UTC.
        EXPECT_EQ(WireFormats::calendarDate(local(2025, 3, 4, 21, 0)), "2025-03-04");
    }
    EXPECT_EQ(WireFormats::calendarDate(QDate(2025, 1, 9)), "2025-01-09");
}

TEST(WireFormatsTimeOfDay, WritesHoursAndMinutesWithLeadingZeros)
{
    // Seconds are cut, not rounded up to 09:06.
    EXPECT_EQ(WireFormats::timeOfDay(QTime(9, 5, 59)), "09:05");
    EXPECT_EQ(WireFormats::timeOfDay(QTime(23, 0)), "23:00");
}

TEST(WireFormatsRealText, WritesTheShortestTextWithAFraction)
{
    // Whole numbers gain ".0" as long as they are written in plain digits, as 1e20 still is; 1e21
    // and 1.5e-7 switch to an exponent and get none.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        { 150, "150.0" },
        { 12.5, "12.5" },
        { -3, "-3.0" },
        { 0, "0.0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 123456789012.0, "123456789012.0" },
        { 1e20, "100000000000000000000.0" },
        { 1e21, "1e+21" },
        { 0.000001, "0.000001" },
        { 1.5e-7, "1.5e-7" },
        { std::numeric_limits<double>::infinity(), "Infinity" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WireFormats::realText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(WireFormatsEpochMillis, WritesTheMillisecondsSince1970)
{
    EXPECT_EQ(WireFormats::epochMillisText(QDateTime::fromMSecsSinceEpoch(1741105800123)), "1741105800123");
}
