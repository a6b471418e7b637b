#include "student_details_fixture.h"

namespace {

// Renders the details screen as its users see it into the test output's "student_details" folder,
// in both languages and both themes, and checks that no text is cut.
class StudentDetailsRenderTest : public StudentDetailsTest
{
protected:
    // A student with every particular, two subjects, a month of marks and three payments, at a
    // centre that bills per session.
    void openFullStudent()
    {
        changeStudent({ { "email", "mona@example.com" } });
        addCourse("math", "رياضيات", 350, true);
        addCourse("phys", "فيزياء", 0, true);
        const char *marks[] = { "present", "late", "present", "absent", "present", "excused" };
        for (int i = 0; i < 6; ++i)
            addMark(QStringLiteral("2026-01-%1").arg(14 - 2 * i, 2, 10, QLatin1Char('0')),
                QString::fromLatin1(marks[i]));
        addPayment(350, "2026-01-05T09:30:00Z");
        addPayment(200, "2025-12-04T12:00:00Z", 12, 2025);
        addPayment(150.5, "2025-11-03T12:00:00Z", 11, 2025);
        signInToCentre(QString::fromLatin1(centerId));
        setBilling("per_session");
        pushDetails(1280, 1000);
    }
};

} // namespace

TEST_F(StudentDetailsRenderTest, InformationTab)
{
    openFullStudent();
    ASSERT_EQ(text("attendanceRateBoxValue"), QStringLiteral("66.7%"));
    EXPECT_EQ(renderAll("student_details", "information").size(), 4);
}

TEST_F(StudentDetailsRenderTest, PaymentsTab)
{
    openFullStudent();
    showTab(4);
    ASSERT_TRUE(shown("paymentRow_2"));
    EXPECT_EQ(renderAll("student_details", "payments").size(), 4);
}

TEST_F(StudentDetailsRenderTest, SubjectsTab)
{
    openFullStudent();
    showTab(1);
    ASSERT_TRUE(shown("subjectRow_1"));
    EXPECT_EQ(renderAll("student_details", "subjects").size(), 4);
}
