/*
 * Checks that grades written as full Arabic names, as short codes or as unknown text are compared
 * by what they mean. A text that can be read becomes a stage and a year within it; one that can't
 * is compared as trimmed text. The first test goes through all pairs of known grades, and the
 * others cover odd spellings and the year alone.
 */
#include "core/utils/grade_comparison.h"

#include <gtest/gtest.h>

#include "core/constants/educational_consts.h"
#include "support/qt_printers.h"

// The full grid is tried, so each grade has to match itself and its own code and also be told
// apart from the rest. This relies on the names in the list being distinct.
TEST(GradeComparison, EveryFullGradeNameMatchesItsShortCodeAndNoOtherGrade)
{
    const QStringList &grades = EducationalStages::allGrades();
    for (const QString &grade : grades) {
        for (const QString &other : grades) {
            SCOPED_TRACE((grade + " / " + other).toStdString());
            const bool same = grade == other;
            EXPECT_EQ(GradeComparison::_stagesMatch(grade, other), same);
            EXPECT_EQ(GradeComparison::_stagesMatch(grade, EducationalStages::getShortName(other)), same);
        }
    }
}

// The first row guards against looking for a stage letter anywhere in the text: the word for
// "second" contains ث, the letter that marks secondary in 3ث, yet the grade is primary. Two empty
// texts match, but a missing grade matches nothing, not even another missing one.
TEST(GradeComparison, ComparesGradesAsStageAndYearElseAsTrimmedText)
{
    const struct
    {
        const char *name;
        std::optional<QString> a;
        std::optional<QString> b;
        bool match;
    } cases[] = {
        { "an ordinal holding the secondary letter", "الصف الثاني الابتدائي", "2ب", true },
        { "fourth and sixth primary", "الصف الرابع الابتدائي", "الصف السادس الابتدائي", false },
        { "first preparatory and first secondary", "الصف الأول الإعدادي", "الصف الأول الثانوي", false },
        { "an Arabic-Indic digit", "2ب", "٢ب", true },
        { "blanks around a code", " 3ث ", "الصف الثالث الثانوي", true },
        { "the same unread text", "KG", " KG", true },
        { "different unread texts", "KG1", "KG2", false },
        { "an unread text against a grade", "Grade 2", "2ب", false },
        { "two empty grades", "", "", true },
        { "a missing grade", std::nullopt, "1ب", false },
        { "both missing", std::nullopt, std::nullopt, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GradeComparison::_stagesMatch(c.a, c.b), c.match);
        // The arguments are swapped as well, because the answer must not depend on which side is
        // the code and which the full name.
        EXPECT_EQ(GradeComparison::_stagesMatch(c.b, c.a), c.match);
    }
}

// Years start again in each stage, so the number alone doesn't identify a grade; read() gives the
// stage with it. Zero means no grade was read, either because the stage has no such year or
// because, as in "12", no stage is named.
TEST(GradeComparison, GivesTheYearWithinTheStage)
{
    EXPECT_EQ(GradeComparison::_normalizeStage("الصف السادس الابتدائي"), 6);
    EXPECT_EQ(GradeComparison::_normalizeStage("٣إ"), 3);
    EXPECT_EQ(GradeComparison::_normalizeStage("الصف الرابع الثانوي"), 0) << "no such grade";
    EXPECT_EQ(GradeComparison::_normalizeStage("12"), 0);
    EXPECT_EQ(GradeComparison::read("الصف الثاني الإعدادي"),
        (GradeComparison::Grade { GradeComparison::Stage::preparatory, 2 }));
}
