/*
 * Pins down how a candidate slot is judged against the slots already in a timetable: which
 * conflict type comes back, which message goes with it, and how time strings turn into minutes.
 * Most tests walk a table of named cases through ScheduleValidator::validateSession, and
 * SCOPED_TRACE adds the case name to a failure. The sessions come from one small builder, so a
 * case spells out only the fields that matter to it. The tests share nothing but that builder and
 * two constant messages.
 */
#include "features/schedule/domain/schedule_validator.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// Status and groupName keep their defaults; a test that needs other values sets them on the
// result. Leaving out the grade gives nullopt, which the validator treats differently from an
// empty string.
ScheduleSession slot(const QString &id, qint64 day, const QString &start, const QString &end,
    const QString &room, std::optional<QString> grade = std::nullopt, const QString &subjectName = "Math")
{
    ScheduleSession s;
    s.id = id;
    s.subjectId = "sub-" + subjectName;
    s.subjectName = subjectName;
    s.roomId = room;
    s.dayOfWeek = day;
    s.startTime = start;
    s.endTime = end;
    s.gradeLevel = std::move(grade);
    return s;
}

// Both texts name Math, the builder's default subject, so they fit only clashes with a slot of
// that name.
const QString roomClash = "القاعة مشغولة في هذا التوقيت بواسطة Math";
const QString gradeClash = "يوجد حصة أخرى لنفس المرحلة (Math) في نفس التوقيت";

} // namespace

TEST(ScheduleValidator, JudgesACandidateAgainstOneSlotInRoomROnDayTwo)
{
    // The two slots lie back to back, 10:00 to 11:00 cancelled and 11:00 to 12:00 active, so a
    // candidate inside the first hour can only meet the cancelled one.
    const ScheduleSession existing = slot("e1", 2, "11:00", "12:00", "R", "G");
    ScheduleSession cancelled = slot("e2", 2, "10:00", "11:00", "R", "G");
    cancelled.status = SessionStatus::cancelled;

    // In minutes, the active slot runs from 660 to 720. A candidate from 600 to 690 shares 30
    // minutes with it, while one from 600 to 660 only touches it and passes. The editing case
    // reuses the id e1, because a slot must not clash with its own stored copy.
    const struct
    {
        const char *name;
        ScheduleSession candidate;
        ConflictType type;
        // No conflict means no message at all, so nullopt is expected rather than an empty string.
        std::optional<QString> message;
    } cases[] = {
        { "touching slots do not overlap", slot("c", 2, "10:00", "11:00", "R"), ConflictType::none,
            std::nullopt },
        { "an overlap in the same room", slot("c", 2, "10:00", "11:30", "R"), ConflictType::roomOccupied,
            roomClash },
        { "another day", slot("c", 3, "10:00", "11:30", "R"), ConflictType::none, std::nullopt },
        { "the slot itself, being edited", slot("e1", 2, "10:00", "11:30", "R"), ConflictType::none,
            std::nullopt },
        { "another room", slot("c", 2, "11:00", "12:00", "Q"), ConflictType::none, std::nullopt },
        { "no room, same grade", slot("c", 2, "11:15", "11:45", "", "G"), ConflictType::gradeConcurrency,
            gradeClash },
        { "no grade level: no grade check", slot("c", 2, "11:15", "11:45", ""), ConflictType::none,
            std::nullopt },
        { "the empty grade level matches only the empty one", slot("c", 2, "11:15", "11:45", "", ""),
            ConflictType::none, std::nullopt },
        { "the cancelled slot never clashes", slot("c", 2, "10:00", "10:30", "R", "G"), ConflictType::none,
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both slots are passed for every case, so even the touching case relies on the cancelled
        // slot being skipped: it has the same room and hours as that candidate.
        const ValidationResult result
            = ScheduleValidator::validateSession({ existing, cancelled }, c.candidate);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.message, c.message);
    }
}

TEST(ScheduleValidator, ARoomClashWinsOverAnEarlierGradeClashAndTheFirstClashIsNamed)
{
    // The candidate, 10:15 to 10:45, overlaps all three slots: the first by grade, the other two
    // by room. The room clash is reported although the grade clash comes first in the list, and it
    // names Math because r1 precedes r2 in the list, even though r2 starts earlier.
    const QList<ScheduleSession> existing = {
        slot("g", 2, "10:00", "11:00", "Q", "G", "Physics"),
        slot("r1", 2, "10:30", "11:30", "R", std::nullopt, "Math"),
        slot("r2", 2, "10:00", "12:00", "R", std::nullopt, "Chemistry"),
    };
    const ValidationResult result
        = ScheduleValidator::validateSession(existing, slot("c", 2, "10:15", "10:45", "R", "G"));
    EXPECT_EQ(result, (ValidationResult { ConflictType::roomOccupied, roomClash }));

    // A cancelled candidate is checked like any other.
    ScheduleSession cancelled = slot("c", 2, "10:15", "10:45", "", "G");
    // The empty room rules out a room clash, which leaves the grade clash with the Physics slot.
    cancelled.status = SessionStatus::cancelled;
    EXPECT_EQ(ScheduleValidator::validateSession(existing, cancelled).message,
        "يوجد حصة أخرى لنفس المرحلة (Physics) في نفس التوقيت");
}

TEST(ScheduleValidator, AClashNamesTheSubjectElseTheGroupHoldingTheRoom)
{
    // An empty name counts as missing, so the holder falls from subject to group and then to a
    // general wording.
    const struct
    {
        const char *name;
        QString subjectName;
        std::optional<QString> groupName;
        QString holder;
    } cases[] = {
        { "the subject", "Math", "Group A", "Math" },
        { "no subject name: the group", "", "Group A", "Group A" },
        { "neither", "", std::nullopt, "مجموعة أخرى" },
        { "neither, an empty group name", "", "", "مجموعة أخرى" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleSession holder = slot("e1", 2, "10:00", "11:00", "R", "G", c.subjectName);
        holder.groupName = c.groupName;
        // The same holder is hit twice: first in its room by a candidate without a grade, then
        // from another room by one of the same grade, so both messages are checked for the same
        // fallback.
        EXPECT_EQ(ScheduleValidator::validateSession({ holder }, slot("c", 2, "10:30", "11:30", "R")).message,
            "القاعة مشغولة في هذا التوقيت بواسطة " + c.holder);
        EXPECT_EQ(
            ScheduleValidator::validateSession({ holder }, slot("c", 2, "10:30", "11:30", "Q", "G")).message,
            "يوجد حصة أخرى لنفس المرحلة (" + c.holder + ") في نفس التوقيت");
    }
}

TEST(ScheduleValidator, ReadsTimesAsMinutesAndAnUnreadableTimeAsMidnight)
{
    // Readable times are hours times 60 plus minutes: 9 * 60 + 5 = 545, with seconds ignored. One
    // bad part spoils the whole value, so "ab:05" gives 0 and not 5, and "09:xx" gives 0 and not
    // 540.
    const struct
    {
        const char *time;
        int minutes;
    } cases[] = {
        { "09:05", 545 },
        { "9:5", 545 },
        { "09:05:00", 545 },
        { "00:00", 0 },
        { "23:59", 1439 },
        { "", 0 },
        { "9", 0 },
        { "ab:05", 0 },
        { "09:xx", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(ScheduleValidator::_toMinutes(QString::fromUtf8(c.time)), c.minutes);
    }

    // An end that cannot be read is minute 0: the slot clashes with nothing.
    const QList<ScheduleSession> existing = { slot("e", 2, "10:00", "", "R") };
    EXPECT_EQ(ScheduleValidator::validateSession(existing, slot("c", 2, "09:00", "11:00", "R")).type,
        ConflictType::none);
}
