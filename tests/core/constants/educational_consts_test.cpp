/*
 * Pins the fixed lists that the rest of the program takes its grades and subject colours from: the
 * order of the grades, the short code of each, and the colour a key is given. Codes and colours
 * are compared with literal values, so a change to either has to be made here too.
 */
#include "core/constants/educational_consts.h"

#include <gtest/gtest.h>

TEST(EducationalStages, ListsTheTwelveGradesStageByStage)
{
    EXPECT_EQ(EducationalStages::primaryGrades().size(), 6);
    EXPECT_EQ(EducationalStages::preparatoryGrades().size(), 3);
    EXPECT_EQ(EducationalStages::secondaryGrades().size(), 3);
    EXPECT_EQ(EducationalStages::allGrades(),
        EducationalStages::primaryGrades() + EducationalStages::preparatoryGrades()
            + EducationalStages::secondaryGrades());
    EXPECT_EQ(EducationalStages::allGrades().first(), "الصف الأول الابتدائي");
    EXPECT_EQ(EducationalStages::allGrades().last(), "الصف الثالث الثانوي");
}

TEST(EducationalStages, ShortensEachGradeToItsYearAndStageLetter)
{
    // Paired by index with allGrades(), so both must keep the same order: six primary codes at 0
    // to 5, three preparatory from 6, three secondary from 9.
    const QStringList codes = { "1ب", "2ب", "3ب", "4ب", "5ب", "6ب", "1إ", "2إ", "3إ", "1ث", "2ث", "3ث" };
    const QStringList grades = EducationalStages::allGrades();
    for (int i = 0; i < grades.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EducationalStages::getShortName(grades[i]), codes[i]);
    }
    EXPECT_EQ(EducationalStages::getShortName("الصف الثالث الإعدادي"), "3إ");
    EXPECT_EQ(EducationalStages::getShortName("الصف الثالث الثانوي"), "3ث");
}

TEST(EducationalStages, GivesBackAnythingElseUnchanged)
{
    // Two of these are a real grade with one space after or before it: the match is exact and
    // nothing is trimmed.
    for (const QString &text : { QStringLiteral("الكل"), QStringLiteral("الصف الأول الثانوي "),
             QStringLiteral(" الصف الأول الثانوي"), QString(), QStringLiteral("Grade 1") }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EducationalStages::getShortName(text), text);
    }
}

TEST(SubjectColors, PicksTheSameOfTwelveColoursForAKeyOnEveryRun)
{
    const QList<QColor> &colors = SubjectColors::colors();
    // Stops the test here on a wrong size, since first() and last() may not be called on an empty
    // list.
    ASSERT_EQ(colors.size(), 12);
    EXPECT_EQ(colors.first(), QColor("#6366F1"));
    EXPECT_EQ(colors.last(), QColor("#84CC16"));

    // Pinned: a change of hash would repaint every centre's timetable.
    const struct
    {
        // "physics" and "رياضيات" share #EF4444: many keys fall on twelve colours, so a colour
        // does not identify a subject.
        const char *key;
        const char *color;
    } cases[] = {
        { "", "#EC4899" },
        { "math", "#10B981" },
        { "physics", "#EF4444" },
        { "رياضيات", "#EF4444" },
        { "الفيزياء", "#F59E0B" },
        { "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "#8B5CF6" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(SubjectColors::getColor(key), QColor(c.color));
        EXPECT_EQ(SubjectColors::getColor(key), SubjectColors::getColor(QString(key)));
        EXPECT_TRUE(colors.contains(SubjectColors::getColor(key)));
    }
}
