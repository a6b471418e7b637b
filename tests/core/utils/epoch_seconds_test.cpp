#include "core/utils/epoch_seconds.h"
#include "core/utils/local_offset.h"

#include <gtest/gtest.h>

#include "support/scoped_time_zone.h"

namespace {

// Zones written as rules, so that no zone database is needed: each changes its offset twice a year.
const char *const zonesWithOffsetChanges[] = {
    "EET-2EEST,M4.5.5/0,M10.5.4/24", // Cairo: the clock jumps at midnight
    "EST5EDT,M3.2.0,M11.1.0", // New York
    "NZST-12NZDT,M9.5.0,M4.1.0/3", // Auckland: summer across the new year
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", // Lord Howe: half an hour
};

} // namespace

// Every local time, the missing and the repeated hours included, gives Qt's own seconds.
TEST(EpochSeconds, AgreesWithQtAroundEveryOffsetChange)
{
    for (const char *zone : zonesWithOffsetChanges) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scoped(zone);
        const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime);
        int mismatches = 0;
        // Every 37 minutes for two years: local times built from their parts, and instants read
        // back as local time (which carry whether summer time applies, in the repeated hour too).
        for (qint64 minute = 0; minute < 2 * 366 * 24 * 60; minute += 37) {
            const QDateTime fromParts = start.addSecs(minute * 60 + 13).addMSecs(minute % 1000);
            const QDateTime fromInstant = QDateTime::fromMSecsSinceEpoch(
                start.toMSecsSinceEpoch() + minute * 60'000 + 999, Qt::LocalTime);
            for (const QDateTime &value : { fromParts, fromInstant }) {
                if (epochSecondsOf(value) != value.toSecsSinceEpoch() && ++mismatches <= 5)
                    ADD_FAILURE() << value.toString(Qt::ISODateWithMs).toStdString() << ": "
                                  << epochSecondsOf(value) << " instead of " << value.toSecsSinceEpoch();
                if (offsetFromUtcOf(value) != value.offsetFromUtc() && ++mismatches <= 5)
                    ADD_FAILURE() << value.toString(Qt::ISODateWithMs).toStdString() << ": offset "
                                  << offsetFromUtcOf(value) << " instead of " << value.offsetFromUtc();
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(EpochSeconds, AgreesWithQtOutsideTheRememberedYearsAndForFixedZones)
{
    ScopedTimeZone scoped("EET-2EEST,M4.5.5/0,M10.5.4/24");
    const QDateTime values[] = {
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::LocalTime),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC),
        QDateTime(QDate(1900, 6, 1), QTime(12, 0), Qt::LocalTime),
        QDateTime(QDate(1970, 1, 1), QTime(1, 0), Qt::LocalTime),
        QDateTime(QDate(2037, 12, 31), QTime(23, 0), Qt::LocalTime),
        QDateTime(QDate(2100, 7, 1), QTime(12, 0, 0, 250), Qt::LocalTime),
        QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0, 250), Qt::UTC),
        QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, -3 * 3600),
    };
    for (const QDateTime &value : values) {
        SCOPED_TRACE(value.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(epochSecondsOf(value), value.toSecsSinceEpoch());
        EXPECT_EQ(offsetFromUtcOf(value), value.offsetFromUtc());
    }
}

// The offsets are remembered, so a change of zone must be seen at once.
TEST(EpochSeconds, FollowsAChangeOfZone)
{
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime);
    const QDateTime noonUtc(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    for (const auto &[zone, hoursBehindUtc] :
        { std::pair { "EET-2", -2 }, { "EST5", 5 }, { "EET-2", -2 }, { "UTC0", 0 } }) {
        SCOPED_TRACE(zone);
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(epochSecondsOf(noon), noonUtc.toSecsSinceEpoch() + hoursBehindUtc * 3600);
        EXPECT_EQ(offsetFromUtcOf(noon), -hoursBehindUtc * 3600);
    }
}
