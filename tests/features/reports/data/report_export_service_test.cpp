/*
 * Renders student lists to PDF through generateStudentListPdf and reads the result back, so the
 * checks are on what the pages show and which fonts they embed. The tests build their students
 * with the two helpers below and question a PdfReadBack, by page with pageShows or over the whole
 * document with timesShown. The fixture holds the zone and the clock still while a test runs,
 * which makes the printed time a known text. Two tests also save their pages as pictures.
 */
#include "features/reports/data/report_export_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/pdf/pdf_exception.h"
#include "platform/clock.h"
#include "support/pdf_read_back.h"
#include "support/scoped_time_zone.h"

namespace {

// The grade goes through as given, so no grade and an empty grade stay two different inputs. The
// fixed phone holds no dash, which the dash counts below depend on.
Student student(QString name, std::optional<QString> grade = QStringLiteral("الصف الأول"),
    StudentStatus status = StudentStatus::active)
{
    Student s;
    // Built before the next line moves the name away.
    s.id = QStringLiteral("id-") + name;
    s.name = std::move(name);
    s.gradeLevel = std::move(grade);
    s.phone = QStringLiteral("01012345678");
    s.status = status;
    return s;
}

// "طالب 001", "طالب 002", ...: no name is part of another.
QList<Student> numberedStudents(int count)
{
    QList<Student> students;
    // Padding to three digits keeps "طالب 1" from being found inside "طالب 10". It holds up to
    // 999: "طالب 100" would be part of "طالب 1000".
    for (int i = 1; i <= count; ++i)
        students.append(student(QStringLiteral("طالب %1").arg(i, 3, 10, QLatin1Char('0'))));
    return students;
}

class StudentListPdf : public ::testing::Test
{
protected:
    // Declared before the clock, so the zone is in force when the clock's QDateTime, which names
    // no zone and so means local time, is built.
    ScopedTimeZone m_zone { "Africa/Cairo" };
    ScopedTestClock m_clock { QDateTime(QDate(2026, 1, 15), QTime(21, 5)) };
};

} // namespace

TEST_F(StudentListPdf, AnEmptyListIsOnePageWithTheCountZeroAndTheHeadingRowOnly)
{
    const PdfReadBack pdf(ReportExportService::generateStudentListPdf({}));

    ASSERT_TRUE(pdf.isValid());
    EXPECT_EQ(pdf.pageCount(), 1);
    for (const char *text : { "Kestrova", "2026-01-15 21:05", "تقرير الطلاب", "العدد: 0", "الاسم", "المرحلة",
             "الهاتف", "الحالة", "Page 1 of 1" })
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(text))) << text;
    // The label of an active student, the helper's default status; it would be on the page if a
    // row had been drawn.
    EXPECT_FALSE(pdf.pageShows(0, QStringLiteral("نشط")));
    pdf.savePagePng(0, QStringLiteral("students_list_empty"));
}

TEST_F(StudentListPdf, ALongListFlowsOverThreePagesWithTheHeadingRowOnTheFirstOnly)
{
    const QList<Student> students = numberedStudents(52);
    const PdfReadBack pdf(ReportExportService::generateStudentListPdf(students));

    ASSERT_EQ(pdf.pageCount(), 3);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pdf.pageShows(page, QStringLiteral("Page %1 of 3").arg(page + 1)));
        EXPECT_TRUE(pdf.pageShows(page, QStringLiteral("Kestrova")));
    }
    // Counted over the whole document: one heading in all, and the next check places it on the
    // first page.
    EXPECT_EQ(pdf.timesShown(QStringLiteral("الاسم")), 1);
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("الاسم")));
    EXPECT_TRUE(pdf.pageShows(0, QStringLiteral("العدد: 52")));
    // Exactly once each, so a page break neither drops a row nor draws it twice.
    for (const Student &s : students)
        EXPECT_EQ(pdf.timesShown(s.name), 1) << qPrintable(s.name);
    EXPECT_TRUE(pdf.pageShows(0, students.first().name));
    EXPECT_TRUE(pdf.pageShows(2, students.last().name));
    for (int page = 0; page < 3; ++page)
        pdf.savePagePng(page, QStringLiteral("students_list_page%1").arg(page + 1));
}

TEST_F(StudentListPdf, AStudentWithoutAGradeShowsADash)
{
    // The print time "2026-01-15 21:05" holds two dashes of its own.
    const struct
    {
        const char *name;
        std::optional<QString> grade;
        int dashes;
    } cases[] = {
        { "no grade", std::nullopt, 3 },
        { "an empty grade", QString(), 3 },
        { "a grade", QStringLiteral("الصف الثالث"), 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PdfReadBack pdf(
            ReportExportService::generateStudentListPdf({ student(QStringLiteral("منى"), c.grade) }));
        EXPECT_EQ(pdf.timesShown(QStringLiteral("-")), c.dashes);
        // The optional is tested before it is dereferenced; for the two cases without a grade the
        // dash count is the whole check.
        if (c.grade && !c.grade->isEmpty()) {
            EXPECT_TRUE(pdf.pageShows(0, *c.grade));
        }
    }
}

TEST_F(StudentListPdf, EachStatusShowsItsLabel)
{
    const struct
    {
        StudentStatus status;
        const char *label;
    } cases[] = {
        { StudentStatus::active, "نشط" },
        { StudentStatus::suspended, "موقوف" },
        { StudentStatus::overdue, "متأخر" },
        { StudentStatus::inactive, "غير نشط" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const PdfReadBack pdf(ReportExportService::generateStudentListPdf(
            { student(QStringLiteral("منى"), QStringLiteral("الصف الأول"), c.status) }));
        EXPECT_TRUE(pdf.pageShows(0, QString::fromUtf8(c.label)));
        // "غير نشط" contains "نشط", so the check above would also pass for an active student
        // labelled inactive. This one tells the two apart.
        EXPECT_EQ(pdf.pageShows(0, QStringLiteral("غير نشط")), c.status == StudentStatus::inactive);
    }
}

TEST_F(StudentListPdf, IsSetInTheEmbeddedCairoFacesOrNotWrittenAtAll)
{
    // The match takes the names in any order but allows no third font, so a fallback face would
    // fail it.
    const PdfReadBack pdf(ReportExportService::generateStudentListPdf(numberedStudents(3)));
    EXPECT_THAT(pdf.embeddedFonts(),
        testing::UnorderedElementsAre(QStringLiteral("Cairo-Regular"), QStringLiteral("Cairo-Bold")));

    // Just the regular face is missing and the bold one stays the bundled one: a single absent
    // face is enough to throw.
    const PdfFontFiles broken { QStringLiteral(":/fonts/missing.ttf"), PdfFontFiles::bundled().bold };
    EXPECT_THROW(ReportExportService::generateStudentListPdf(numberedStudents(3), broken), PdfException);
}
