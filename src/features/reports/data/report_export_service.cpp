/*
 * Composes the students list as PDF blocks and has the page frame write them out.
 * generateStudentListPdf() gathers the title row, its rule and the table rows into one body, then
 * hands over that body with a header and a footer callback that supply the blocks around each
 * page. The helpers keep no state, so what they print comes from their arguments alone.
 */
#include "features/reports/data/report_export_service.h"

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_page_frame.h"
#include "core/pdf/pdf_palette.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"

namespace {

// The first list holds one figure for each cell of a row (name, grade, phone, status), so a new
// column needs a change both here and in _buildStudentsTable(). Heading and student rows share
// this look, which keeps them alike.
PdfTableLook studentsTableLook()
{
    return { { 3, 1.5, 2, 1.5 }, 0.5, Qt::black };
}

} // namespace

QByteArray ReportExportService::generateStudentListPdf(
    const QList<Student> &students, const PdfFontFiles &fonts)
{
    // Read once, before the pages are written, so that every page's header shows the same time
    // even if the minute changes meanwhile.
    const QDateTime printedAt = Clock::instance().now().toLocalTime();
    PdfBlocks body;
    body << std::make_unique<PdfEndsRow>(
        std::vector<PdfLine> { { QStringLiteral("تقرير الطلاب"), { 18, true } } },
        std::vector<PdfLine> { { QStringLiteral("العدد: ") + QString::number(students.size()), { 14 } } });
    // The heading's rule, as a level-1 heading carries it.
    body << std::make_unique<PdfRule>(0.5, Qt::black, 4);
    body << std::make_unique<PdfSpace>(10);
    // The blocks are held by unique pointers, so they have to be moved into the body;
    // `_buildStudentsTable()`'s result is used up here.
    for (auto &block : _buildStudentsTable(students))
        body << std::move(block);

    PdfPageFrame::Setup setup;
    setup.margin = 32;
    // The print time is captured by value and the two page numbers are ignored, since the header
    // reads the same on each page.
    setup.header = [printedAt](int, int) { return _buildHeader(printedAt); };
    setup.footer = &ReportExportService::_buildFooter;
    setup.title = QStringLiteral("تقرير الطلاب");
    return PdfPageFrame::write(fonts, setup, body);
}

QString ReportExportService::statusLabel(StudentStatus status)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new status. Inactive leaves the switch and takes the last return, as would a value outside
    // the enumeration.
    switch (status) {
    case StudentStatus::active:
        return QStringLiteral("نشط");
    case StudentStatus::suspended:
        return QStringLiteral("موقوف");
    case StudentStatus::overdue:
        return QStringLiteral("متأخر");
    case StudentStatus::inactive:
        break;
    }
    return QStringLiteral("غير نشط");
}

PdfBlocks ReportExportService::_buildHeader(const QDateTime &printedAt)
{
    PdfBlocks blocks;
    blocks << std::make_unique<PdfEndsRow>(
        std::vector<PdfLine> { { QStringLiteral("Kestrova"), { 20, true, PdfPalette::brandBlue } } },
        std::vector<PdfLine> { { WireFormats::calendarDate(printedAt) + QLatin1Char(' ')
                + WireFormats::timeOfDay(printedAt.time()),
            { 10, false, PdfPalette::mutedGrey } } });
    blocks << PdfRule::divider();
    blocks << std::make_unique<PdfSpace>(10);
    return blocks;
}

// Passed to the page frame as a plain function pointer, so it can work only from the page and page
// count it is given.
PdfBlocks ReportExportService::_buildFooter(int page, int pageCount)
{
    PdfBlocks blocks;
    blocks << PdfRule::divider();
    blocks << std::make_unique<PdfText>(PdfPageFrame::pageLabel(page, pageCount),
        PdfTextStyle { 10, false, PdfPalette::mutedGrey }, PdfAlign::centre);
    return blocks;
}

// Gives the heading row and then one row for each student, so an empty list still yields the
// headings.
PdfBlocks ReportExportService::_buildStudentsTable(const QList<Student> &students)
{
    PdfBlocks rows;
    // Only the first page shows the heading row; it never stands alone at a page's foot.
    auto heading = std::make_unique<PdfTableRow>(studentsTableLook(),
        std::vector<PdfCell> { _buildHeaderCell(QStringLiteral("الاسم")),
            _buildHeaderCell(QStringLiteral("المرحلة")), _buildHeaderCell(QStringLiteral("الهاتف")),
            _buildHeaderCell(QStringLiteral("الحالة")) },
        PdfPalette::headingRowBlue);
    // Has to come before the move below, which leaves `heading` empty.
    heading->setKeepWithNext();
    rows << std::move(heading);
    for (const Student &student : students) {
        // A missing grade and one made only of spaces both end up empty here and print as "-",
        // while " 5 " prints as "5".
        const QString grade = student.gradeLevel.value_or(QString()).trimmed();
        rows << std::make_unique<PdfTableRow>(studentsTableLook(),
            std::vector<PdfCell> { _buildCell(student.name),
                _buildCell(grade.isEmpty() ? QStringLiteral("-") : grade), _buildCell(student.phone),
                _buildCell(statusLabel(student.status)) });
    }
    return rows;
}

PdfCell ReportExportService::_buildHeaderCell(const QString &text)
{
    return PdfCell::heading(text);
}

PdfCell ReportExportService::_buildCell(const QString &text)
{
    return PdfCell::plain(text);
}
