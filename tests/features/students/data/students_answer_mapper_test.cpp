/*
 * Feeds hand-written JSON rows to the mapper's static functions and compares the values they
 * return, with no backend, database or sign-in involved. One test walks a table of course rows
 * whose fields vary in type or are absent; the other covers the pair of invitation codes.
 */
#include "features/students/data/students_answer_mapper.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "support/qt_printers.h"

TEST(StudentsAnswerMapper, ReadsACourseRowWhateverKindItsFieldsCameAs)
{
    // In an expected StudentCourse the first flag is false just for the row whose courses value is
    // null, and the second follows status, so "dropped" gives false. A missing fee reads as 0 and
    // a fee of " 200 " as 200, while a missing name stays nullopt rather than becoming empty text.
    // A null among the teacher names is skipped.
    const struct
    {
        const char *name;
        QJsonObject row;
        StudentCourse course;
    } cases[] = {
        { "as the backend sends it",
            { { "status", "active" },
                { "courses", QJsonObject { { "id", "math" }, { "name", "رياضيات" }, { "fee", 150.5 } } } },
            { true, "math", QStringLiteral("رياضيات"), 150.5, true, {} } },
        { "a numeric id and a fee as text",
            { { "status", "dropped" },
                { "courses", QJsonObject { { "id", 7 }, { "name", "Art" }, { "fee", " 200 " } } } },
            { true, "7", QStringLiteral("Art"), 200, false, {} } },
        { "a course without name or fee",
            { { "status", "active" },
                { "courses", QJsonObject { { "id", "x" }, { "name", QJsonValue::Null } } } },
            { true, "x", std::nullopt, 0, true, {} } },
        { "a course that could not be read with its row",
            { { "status", "active" }, { "courses", QJsonValue::Null } },
            { false, {}, std::nullopt, 0, true, {} } },
        { "with its teachers",
            { { "status", "active" },
                { "teacher_names", QJsonArray { "أ. سمير", QJsonValue::Null, "أ. هدى" } },
                { "courses", QJsonObject { { "id", "c" }, { "name", "كيمياء" }, { "fee", 0 } } } },
            { true, "c", QStringLiteral("كيمياء"), 0, true,
                { QStringLiteral("أ. سمير"), QStringLiteral("أ. هدى") } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StudentsAnswerMapper::studentCourse(c.row), c.course);
    }
}

TEST(StudentsAnswerMapper, ACodeThatIsNullMissingOrEmptyIsNone)
{
    // The parentheses around the expected value keep the comma inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(StudentsAnswerMapper::invitationCodes(
                  { { "invitation_code", "INV" }, { "parent_invitation_code", QJsonValue::Null } }),
        (InvitationCodes { "INV", std::nullopt }));
    EXPECT_EQ(StudentsAnswerMapper::invitationCodes({ { "parent_invitation_code", 4821 } }),
        (InvitationCodes { std::nullopt, "4821" }))
        << "a number is read as its digits";
    EXPECT_TRUE(StudentsAnswerMapper::invitationCodes({}).isEmpty());
    // A code made of one space counts as empty too, so the text is not compared as it came.
    EXPECT_TRUE(StudentsAnswerMapper::invitationCodes(
        { { "invitation_code", "" }, { "parent_invitation_code", " " } })
                    .isEmpty())
        << "the roster then says there are no codes instead of showing empty boxes";
}
