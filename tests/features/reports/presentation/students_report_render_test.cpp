/*
 * Checks that the students report can be rendered in two states, a loaded list and an error card
 * over earlier counts. Students are enrolled in the fake backend before the report opens, because
 * opening is what reads them. Each state then goes through renderAll, which must yield four
 * results.
 */
#include "core/constants/educational_consts.h"
#include "students_report_fixture.h"

namespace {

using StudentsReportRender = StudentsReportScreenTest;

} // namespace

// Written into the test-output folder "reports": a loaded list of every status, with a student
// without a grade and long names, in Arabic and English, light and dark.
TEST_F(StudentsReportRender, ALoadedList)
{
    const QStringList grades = EducationalStages::allGrades();
    const struct
    {
        const char *name;
        const char *status;
    } students[] = {
        { "يوسف إبراهيم عبد الرحمن الشناوي", "accepted" },
        { "مريم حسن", "suspended" },
        { "Sara Mahmoud", "rejected" },
        { "عمر خالد", "overdue" },
        { "ليلى مصطفى", "accepted" },
        { "آدم طارق", "accepted" },
    };
    int i = 0;
    for (const auto &s : students) {
        // The student at index 3 gets a null grade; the others take every second stage, so index 5
        // reads grades.at(10) and allGrades() must hold at least 11 entries.
        const QJsonValue grade = i == 3 ? QJsonValue(QJsonValue::Null) : QJsonValue(grades.at(i * 2));
        enrolStudent(QStringLiteral("s%1").arg(i), QString::fromUtf8(s.name),
            QStringLiteral("0101234567%1").arg(i), QString::fromLatin1(s.status), grade);
        ++i;
    }
    openReport();
    ASSERT_EQ(shownNames().size(), 6);

    EXPECT_EQ(renderAll("reports", "students_report_list").size(), 4);
}

TEST_F(StudentsReportRender, TheErrorCardUnderTheEarlierCounts)
{
    enrolStudent("s1", "مريم حسن", "01011111111");
    enrolStudent("s2", "عمر خالد", "01022222222", "rejected");
    openReport();
    // Set only after opening, so the first load succeeds and leaves counts to stand above the
    // card.
    fake.failRoute("GET", "/rest/v1/student_enrollments", 503,
        QJsonObject { { "code", "XX000" }, { "message", "The service is unavailable right now" } });
    choose("reportStatusFilter", "نشط");
    waitForErrorCard();
    ASSERT_NE(shown("reportErrorCard"), nullptr);

    EXPECT_EQ(renderAll("reports", "students_report_error").size(), 4);
}
