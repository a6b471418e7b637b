/*
 * Stores attendance marks whose session id is empty, unknown or real and reads each one back, then
 * shows that deleting the real session leaves its mark in place and that a mark without a date is
 * refused.
 */
#include "core/database/attendance_table.h"

#include <gtest/gtest.h>

#include "core/database/database_test_fixture.h"

TEST_F(DatabaseTest, AttendanceMarksNeedNoStoredSlot)
{
    db.sessions().insert(SessionsCompanion { .id = "se1",
        .centerId = "c1",
        .subjectId = "sub1",
        .roomId = "r1",
        .dayOfWeek = 2,
        .startTime = "16:00",
        .endTime = "17:00" });
    // Made from whole seconds, so there is no millisecond part that could differ after the round
    // trip.
    const QDateTime day = QDateTime::fromSecsSinceEpoch(1'767'000'000);
    const struct
    {
        const char *id;
        QString sessionId;
    } cases[] = { { "a1", "" }, { "a2", "no-such-slot" }, { "a3", "se1" } };
    for (const auto &c : cases) {
        AttendanceCompanion mark { .id = c.id,
            .centerId = "c1",
            .studentId = "st1",
            .sessionId = c.sessionId,
            .date = day,
            .status = "present",
            .notes = "" };
        db.attendance().insertOrUpdate(mark);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const AttendanceData read = db.attendance().selectOne(Attendance::id.equals(c.id));
        EXPECT_EQ(read.sessionId, c.sessionId);
        EXPECT_EQ(read.notes, "");
        EXPECT_EQ(read.date, day);
    }

    // Mark a3 points at this session; it must neither block the deletion nor be deleted along with
    // it.
    db.sessions().deleteWhere(Sessions::id.equals("se1"));
    EXPECT_EQ(db.attendance().count(), 3) << "deleting a slot leaves its marks";

    // The date is left unset, not set to some null date, and the error has to name that column.
    AttendanceCompanion undated { .id = "a4", .centerId = "c1", .studentId = "st1", .status = "absent" };
    try {
        db.attendance().insert(undated);
        FAIL() << "the mark was stored";
    } catch (const InvalidDataException &error) {
        EXPECT_EQ(error.problems(), QStringList { "date is required but absent" });
    }
}
