/*
 * Renders the statement screen once with enrolments and payments and once with neither. The
 * fade-in is waited out first, so nothing is captured while the content is still half transparent.
 */
#include "statement_screen_fixture.h"

namespace {

// Renders the account statement into the test output's "statement" folder, in both languages and
// both themes, and checks that no text is cut.
class StatementRenderTest : public StatementScreenTest
{
protected:
    // Given to renderAll() as its callback, so the content is fully opaque again before a render.
    // It has no widget to hand back and returns null.
    QWidget *afterFade()
    {
        finishFade();
        return nullptr;
    }
};

} // namespace

TEST_F(StatementRenderTest, StatementWithEnrolmentsAndPayments)
{
    // The second enrolment has an empty group name, so its course name is shown instead and both
    // kinds of line appear in the render.
    statement = QJsonObject {
        { "total_paid", 900 },
        { "total_due", 12.5 },
        { "enrollments",
            QJsonArray { QJsonObject { { "groups",
                                           QJsonObject { { "group_name", "مجموعة السبت 4 م" },
                                               { "courses", QJsonObject { { "name", "رياضيات" } } } } },
                             { "calculated_fee", 350 } },
                QJsonObject { { "groups",
                                  QJsonObject { { "group_name", "" },
                                      { "courses", QJsonObject { { "name", "فيزياء" } } } } },
                    { "calculated_fee", 200 } } } },
        { "payments",
            QJsonArray { QJsonObject { { "amount", 500 }, { "paid_amount", 500 },
                             { "created_at", "2026-01-05T09:30:00Z" } },
                QJsonObject {
                    { "amount", 400 }, { "paid_amount", 400 }, { "created_at", "2025-12-04T12:00:00Z" } } } },
    };
    openStatement(1100, 1100);
    finishFade();
    // Two languages times two themes make four renders.
    EXPECT_EQ(renderAll("statement", "statement", [this] { return afterFade(); }).size(), 4);
}

TEST_F(StatementRenderTest, EmptyStatement)
{
    // Neither list is in the answer, so both parts of the page show their empty texts.
    statement = QJsonObject { { "total_paid", 0 }, { "total_due", 0 } };
    openStatement(1100, 860);
    finishFade();
    EXPECT_EQ(renderAll("statement", "empty", [this] { return afterFade(); }).size(), 4);
}
