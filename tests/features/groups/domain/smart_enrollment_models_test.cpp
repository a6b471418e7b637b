/*
 * Checks the avatar of a student option: its letter comes from the name and its colour from the
 * id.
 */
#include "features/groups/domain/smart_enrollment_models.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

TEST(SmartStudentOption, ShowsTheFirstLetterOfTheNameAsWritten)
{
    // An empty name gives "?", and a small letter stays small. The emoji takes two UTF-16 units in
    // a QString, so cutting after one unit would leave half a character.
    const struct
    {
        const char *name;
        const char *initials;
    } cases[] = {
        { "", "?" },
        { "سارة", "س" },
        { "bob", "b" },
        { "😀 Joy", "😀" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SmartStudentOption { .fullName = QString::fromUtf8(c.name) }.initials(),
            QString::fromUtf8(c.initials));
    }
}

TEST(SmartStudentOption, PicksTheAvatarColourFromAStableHashOfTheId)
{
    // Pinned values: a process-seeded hash would give another colour on the next run.
    EXPECT_EQ(SmartStudentOption { .id = "student-42" }.avatarColor(), QColor(0x14, 0xB8, 0xA6));
    EXPECT_EQ(SmartStudentOption { .id = "a" }.avatarColor(), QColor(0xF5, 0x9E, 0x0B));
    EXPECT_EQ(
        (SmartStudentOption { .id = "b", .fullName = "other" }).avatarColor(), QColor(0x8B, 0x5C, 0xF6));
}
