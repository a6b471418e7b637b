/*
 * Builds student profiles as PDFs and reads them back to check the text, the page breaks and the
 * fonts. The helpers supply a student, course rows and daily attendance records, and each test
 * varies the one part it is about. Zone and clock are fixed, because the print date and the
 * attendance dates appear as local days. Text is searched either in the whole document or on one
 * page, the latter where its place matters.
 */
#include "features/students/data/student_export_service.h"

#include <QJsonArray>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/pdf/pdf_exception.h"
#include "platform/clock.h"
#include "support/pdf_read_back.h"
#include "support/scoped_time_zone.h"

namespace {

// The e-mail stays unset and the status keeps its default, which is printed as active. Tests about
// either set it themselves.
Student student()
{
    Student s;
    s.id = QStringLiteral("st-1");
    s.name = QStringLiteral("مريم أحمد");
    s.stage = QStringLiteral("الصف الثاني الثانوي");
    s.phone = QStringLiteral("01098765432");
    s.address = QStringLiteral("المنصورة");
    return s;
}

// The leading flag says that the row has a course; the test of missing values passes false there.
// Without teachers the cell is printed as a dash.
StudentCourse courseRow(const QString &name, double fee, QStringList teachers = {})
{
    return StudentCourse { true, name, name, fee, true, std::move(teachers) };
}

// One record a day, newest first, from 2026-01-`count` down to 2026-01-01.
QList<AttendanceRecord> records(int count)
{
    QList<AttendanceRecord> list;
    for (int day = count; day >= 1; --day) {
        AttendanceRecord record;
        record.id = QString::number(day);
        // Half past midnight in Cairo is 22:30 of the previous day in UTC, so a date printed in
        // UTC would be one day off. Odd days are present and even days late, which puts both words
        // into the table.
        record.date = QDateTime(QDate(2026, 1, day), QTime(0, 30));
        record.status = day % 2 ? AttendanceStatus::present : AttendanceStatus::late;
        list.append(record);
    }
    return list;
}

class StudentProfilePdf : public ::testing::Test
{
protected:
    // Declared before the clock, so that the clock's 23:45 is already a time in Cairo.
    ScopedTimeZone m_zone { "Africa/Cairo" };
    ScopedTestClock m_clock { QDateTime(QDate(2026, 1, 31), QTime(23, 45)) };
};

} // namespace

TEST_F(StudentProfilePdf, ShowsTheStudentTheCoursesAndTheLatestTenMarks)
{
    Student s = student();
    s.email = QStringLiteral("mariam@example.com");
    const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(s,
        { courseRow(QStringLiteral("فيزياء"), 200, { QStringLiteral("أ. سامي"), QStringLiteral("أ. هدى") }) },
        records(25), 87.5));

    ASSERT_TRUE(pdf.isValid());
    for (const char *text : { "Kestrova", "منصة", "المعلم المستقل", "ملف الطالب", "تاريخ الطباعة: 2026-01-31",
             "الاسم:", "مريم أحمد", "المرحلة:", "الصف الثاني الثانوي", "رقم الهاتف:", "01098765432",
             "البريد الإلكتروني:", "mariam@example.com", "الحالة:", "نشط", "العنوان:", "المنصورة",
             "نسبة الحضور:", "87.5%", "المواد المسجلة", "فيزياء", "200.0 ج", "أ. سامي, أ. هدى", "سجل الحضور",
             "حاضر", "متأخر", "Kestrova Management System" })
        EXPECT_TRUE(pdf.shows(QString::fromUtf8(text))) << text;
    // The list comes newest first, so the ten records shown are the days 25 down to 16, and day 15
    // is the first left out.
    for (int day = 25; day >= 16; --day)
        EXPECT_TRUE(pdf.shows(QStringLiteral("2026-01-%1").arg(day))) << day;
    EXPECT_FALSE(pdf.shows(QStringLiteral("2026-01-15")));
    // The Arabic for "not active" contains the word for "active". Finding the shorter one above
    // proves nothing until the longer one is ruled out.
    EXPECT_FALSE(pdf.shows(QStringLiteral("غير نشط")));
    for (int page = 0; page < pdf.pageCount(); ++page)
        pdf.savePagePng(page, QStringLiteral("student_profile_page%1").arg(page + 1));
}

TEST_F(StudentProfilePdf, LeavesOutTheAttendanceSectionWithoutRecords)
{
    // The two empty lists are treated differently: the courses section stays and says that there
    // are none, while the attendance section disappears with its title. The rate is printed even
    // at zero.
    const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(student(), {}, {}, 0));

    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("سجل الحضور")));
    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("التاريخ")));
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("0.0%")));
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("لا توجد مواد")));
    pdf.savePagePng(0, QStringLiteral("student_profile_empty"));
}

TEST_F(StudentProfilePdf, WritesFeesAsRealsAndADashForWhatIsMissing)
{
    // A row without a course is still a row: it prints a dash for the name and 0.0 as the fee, and
    // it keeps the text for an empty list away.
    const StudentCourse withoutCourse { false, {}, std::nullopt, 0, true, {} };
    const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(student(),
        { courseRow(QStringLiteral("كيمياء"), 200), withoutCourse, courseRow(QStringLiteral("أحياء"), 99.5) },
        {}, 0));

    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("200.0 ج")));
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("99.5 ج")));
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("0.0 ج")));
    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("لا توجد مواد")));
    // Three rows without teachers and one without a course, besides the two dashes of the print
    // date and the one of the header's subtitle.
    EXPECT_EQ(pdf.timesShown(QStringLiteral("-")), 3 + 1 + 2 + 1);
}

TEST_F(StudentProfilePdf, ShowsTheEmailLineWhenTheEmailIsSetEvenEmpty)
{
    // What counts is whether the optional holds a value, not whether there is text in it. An empty
    // address therefore still prints its label.
    const struct
    {
        const char *name;
        std::optional<QString> email;
        bool shown;
    } cases[] = { { "no e-mail", std::nullopt, false }, { "an empty e-mail", QString(), true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Student s = student();
        s.email = c.email;
        const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(s, {}, {}, 0));
        EXPECT_EQ(pdf.pageShows(0, QStringLiteral("البريد الإلكتروني")), c.shown);
    }
}

TEST_F(StudentProfilePdf, WritesTheRateWithOneDecimalAndTheStatusAsActiveOrNot)
{
    const struct
    {
        double rate;
        StudentStatus status;
        const char *rateText;
        const char *statusText;
    } cases[] = {
        { 87.5, StudentStatus::active, "87.5%", "نشط" },
        { 200.0 / 3, StudentStatus::suspended, "66.7%", "غير نشط" },
        { 12.25, StudentStatus::overdue, "12.3%", "غير نشط" },
        { 100, StudentStatus::inactive, "100.0%", "غير نشط" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rateText);
        Student s = student();
        s.status = c.status;
        const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(s, {}, records(3), c.rate));
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(c.rateText)));
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(c.statusText)));
        // This check decides the status, because the word for "active" is also found inside "not
        // active".
        EXPECT_EQ(pdf.pageShows(0, QStringLiteral("غير نشط")), c.status != StudentStatus::active);
    }
}

TEST_F(StudentProfilePdf, ALongProfileRepeatsItsHeaderAndNumbersItsPages)
{
    StudentCourses courses;
    // Numbers are padded to two digits so that no name is part of another. Unpadded, the name
    // ending in 1 would also be found in those ending in 10, 11 and 12.
    for (int i = 1; i <= 12; ++i)
        courses.append(courseRow(QStringLiteral("مادة %1").arg(i, 2, 10, QLatin1Char('0')), 100 + i));
    const PdfReadBack pdf(
        StudentExportService::generateStudentProfilePdf(student(), courses, records(12), 75));

    ASSERT_EQ(pdf.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.pageShows(page, QStringLiteral("ملف الطالب")));
        EXPECT_TRUE(pdf.pageShows(page, QStringLiteral("تاريخ الطباعة: 2026-01-31")));
        EXPECT_TRUE(pdf.pageShows(page, QStringLiteral("Page %1 of 2").arg(page + 1)));
    }
    // Once each means that no course row was lost or printed twice where the page breaks.
    for (const StudentCourse &course : courses)
        EXPECT_EQ(pdf.timesShown(*course.courseName), 1);
    // The attendance title never stays behind without its table.
    EXPECT_TRUE(pdf.pageShows(1, QStringLiteral("سجل الحضور")));
    // The newest record heads the table, so finding it here shows that title and first row moved
    // to the second page together.
    EXPECT_TRUE(pdf.pageShows(1, QStringLiteral("2026-01-12")));
    pdf.savePagePng(0, QStringLiteral("student_profile_long_page1"));
    pdf.savePagePng(1, QStringLiteral("student_profile_long_page2"));
}

TEST_F(StudentProfilePdf, IsSetInTheEmbeddedCairoFacesOrNotWrittenAtAll)
{
    const PdfReadBack pdf(StudentExportService::generateStudentProfilePdf(student(), {}, records(2), 50));
    EXPECT_THAT(pdf.embeddedFonts(),
        testing::UnorderedElementsAre(QStringLiteral("Cairo-Regular"), QStringLiteral("Cairo-Bold")));

    // Only the bold file is missing here. One face that cannot be loaded is enough to refuse the
    // document, even when the regular one is fine.
    const PdfFontFiles broken { PdfFontFiles::bundled().regular, QStringLiteral(":/fonts/missing.ttf") };
    EXPECT_THROW(StudentExportService::generateStudentProfilePdf(student(), {}, {}, 0, broken), PdfException);
}
