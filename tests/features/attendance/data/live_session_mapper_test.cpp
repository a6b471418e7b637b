/*
 * Feeds hand-built JSON objects to the static functions of LiveSessionMapper and checks the
 * structs that come back, with no network or stored state. Two kinds of input are covered: a
 * started session and a poll of its figures and arrivals. Together the tests fix how bad input is
 * treated: text and times of the wrong kind turn into empty values, while a figure of the wrong
 * kind throws and fails the whole poll.
 */
#include "features/attendance/data/live_session_mapper.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include "core/utils/json_read.h"
#include "support/qt_printers.h"

namespace {

// Built in UTC because the JSON times end in Z; local time would make the comparisons depend on
// the machine's zone.
QDateTime mapperMomentAt(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(hour, minute, second), Qt::UTC);
}

} // namespace

TEST(LiveSessionMapper, ReadsTheStartedSessionAndItsTimes)
{
    const LiveSession session = LiveSessionMapper::session(QJsonObject { { "id", "row1" },
        { "group_id", "g1" }, { "session_id", "s1" }, { "session_token", "TOKEN" },
        { "closes_at", "2026-03-10T14:00:00Z" }, { "on_time_until", "2026-03-10T12:15:00Z" } });
    EXPECT_EQ(session.id, "row1");
    EXPECT_EQ(session.groupId, "g1");
    EXPECT_EQ(session.sessionId, "s1");
    EXPECT_EQ(session.token, "TOKEN");
    EXPECT_TRUE(session.closingTimeSent);
    EXPECT_EQ(session.closesAt, mapperMomentAt(14, 0));
    EXPECT_EQ(session.onTimeUntil, mapperMomentAt(12, 15));
    EXPECT_FALSE(session.standIn) << "only the repository makes a stand-in";

    // A closing time that was sent but cannot be read still counts as sent: the countdown keeps
    // its value rather than taking a poll's time left.
    const LiveSession odd = LiveSessionMapper::session(
        QJsonObject { { "session_id", 42 }, { "closes_at", "soon" }, { "on_time_until", 1700000000 } });
    EXPECT_EQ(odd.sessionId, std::nullopt) << "an id that is no text is no id";
    EXPECT_EQ(odd.token, "");
    EXPECT_TRUE(odd.closingTimeSent);
    EXPECT_EQ(odd.closesAt, std::nullopt);
    // A bare number is not taken as seconds since 1970; like the unreadable text "soon", it gives
    // no time.
    EXPECT_EQ(odd.onTimeUntil, std::nullopt);
    // A null closing time counts as not sent, unlike "soon" above, so the flag depends on more
    // than the key being there.
    EXPECT_FALSE(
        LiveSessionMapper::session(QJsonObject { { "closes_at", QJsonValue::Null } }).closingTimeSent);
}

TEST(LiveSessionMapper, ReadsAPollsFiguresAndArrivals)
{
    const LiveSessionStatus status = LiveSessionMapper::status(
        QJsonObject { { "total_students", 10 }, { "present_count", 2 }, { "late_count", 1 },
            { "absent_count", 7.9 }, { "attendance_rate", 66.67 }, { "time_remaining_seconds", 5400.5 },
            { "present_students",
                QJsonArray { QJsonObject { { "name", "سارة" }, { "status", "present" },
                                 { "check_in_time", "2026-03-10T12:05:09Z" } },
                    QJsonObject { { "status", "late" }, { "check_in_time", "not a time" } },
                    QJsonObject { { "name", 7 } } } } });
    EXPECT_EQ(status.totalStudents, 10);
    EXPECT_EQ(status.presentCount, 2);
    EXPECT_EQ(status.lateCount, 1);
    EXPECT_EQ(status.absentCount, 7) << "counts are cut to whole numbers";
    EXPECT_DOUBLE_EQ(status.attendanceRate, 66.67);
    EXPECT_EQ(status.attendanceRateText, "66.67");
    // The half second is dropped: 5400.5 becomes 5400.
    EXPECT_EQ(status.timeRemainingSeconds, 5400);
    EXPECT_FALSE(status.offline);
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(status.arrivals.size(), 3);
    EXPECT_EQ(status.arrivals[0], (LiveArrival { "سارة", false, mapperMomentAt(12, 5, 9) }));
    // The middle value is true for the status "late"; "present" and a missing status both give
    // false.
    EXPECT_EQ(status.arrivals[1], (LiveArrival { std::nullopt, true, std::nullopt }));
    EXPECT_EQ(status.arrivals[2], (LiveArrival { std::nullopt, false, std::nullopt }))
        << "a name that is no text is none";

    const LiveSessionStatus empty = LiveSessionMapper::status(QJsonObject { { "status", "active" } });
    EXPECT_EQ(empty, LiveSessionStatus()) << "absent figures are 0, the rate 0.0, no time left, nobody";
    EXPECT_EQ(empty.attendanceRateText, "0.0");
}

TEST(LiveSessionMapper, WritesTheRateAsSent)
{
    const struct
    {
        // Held as QJsonValue so one table can mix whole numbers, fractions and null. A whole 75
        // gains no decimal point, while null reads as 0 but is written "0.0".
        QJsonValue rate;
        double value;
        QString text;
    } cases[] = {
        { 75, 75, "75" },
        { 37.5, 37.5, "37.5" },
        { QJsonValue::Null, 0, "0.0" },
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        const LiveSessionStatus status
            = LiveSessionMapper::status(QJsonObject { { "attendance_rate", item.rate } });
        EXPECT_DOUBLE_EQ(status.attendanceRate, item.value);
        EXPECT_EQ(status.attendanceRateText, item.text);
    }
}

TEST(LiveSessionMapper, AFigureOfAnotherKindFailsThePoll)
{
    for (const char *key :
        { "total_students", "present_count", "attendance_rate", "time_remaining_seconds" }) {
        SCOPED_TRACE(key);
        // Digits inside a string are not converted. Each object holds a single key, so the throw
        // can only come from that figure.
        EXPECT_THROW(LiveSessionMapper::status(QJsonObject { { key, "12" } }), JsonReadError);
    }
}
