/*
 * Builds the student profile as a list of blocks and has PdfPageFrame write them as PDF bytes. The
 * body is the framed particulars, the courses table and, when there are records, the attendance
 * table; both tables go through addTable, which ties each title to its first row. The header and
 * footer are handed over as callbacks, since the page number and page count come from the page
 * frame. Values are turned into display text here, with "-" standing for a missing course name,
 * teacher or note.
 */
#include "features/students/data/student_export_service.h"

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_page_frame.h"
#include "core/pdf/pdf_palette.h"
#include "core/pdf/pdf_table_row.h"
#include "core/utils/form_utils.h"
#include "core/utils/wire_formats.h"
#include "platform/clock.h"

namespace {

// The attendance table's title states this number as text, so the two must change together.
constexpr int kAttendanceRows = 10;

PdfTableLook tableLook()
{
    // Three columns of equal weight: every row passed to addTable needs three cells.
    return { { 1, 1, 1 }, 1, PdfPalette::lineGrey };
}

// A section's title, heading row and first row go to a new page together.
void addTable(PdfBlocks &blocks, const QString &title, std::vector<PdfCell> headings,
    std::vector<std::vector<PdfCell>> rows)
{
    // Each marked block holds on to the one after it: title to gap, gap to heading row, heading
    // row to first data row. Callers pass at least one row; with none, the heading row would be
    // tied to whatever block follows the table.
    auto keptWithNext = [](std::unique_ptr<PdfBlock> block) {
        block->setKeepWithNext();
        return block;
    };
    blocks << keptWithNext(std::make_unique<PdfText>(title, PdfTextStyle { 16, true }));
    blocks << keptWithNext(std::make_unique<PdfSpace>(10));
    blocks << keptWithNext(
        std::make_unique<PdfTableRow>(tableLook(), std::move(headings), PdfPalette::headingRowBlue));
    // Data rows are not marked, so a long table can continue on the next page between any two of
    // them.
    for (auto &cells : rows)
        blocks << std::make_unique<PdfTableRow>(tableLook(), std::move(cells));
}

QString attendanceLabel(AttendanceStatus status)
{
    // There is no default case, so a compiler that checks switches can point out a status added
    // later. The excused case leaves the switch for the final return, which also gives every path
    // a value.
    switch (status) {
    case AttendanceStatus::present:
        return QStringLiteral("حاضر");
    case AttendanceStatus::absent:
        return QStringLiteral("غائب");
    case AttendanceStatus::late:
        return QStringLiteral("متأخر");
    case AttendanceStatus::excused:
        break;
    }
    return QStringLiteral("بعذر");
}

} // namespace

QByteArray StudentExportService::generateStudentProfilePdf(const Student &student,
    const StudentCourses &courses, const QList<AttendanceRecord> &records, double attendanceRate,
    const PdfFontFiles &fonts)
{
    // Read once, so that the header shows the same date on each page even if midnight passes
    // during the export.
    const QDate printedOn = Clock::instance().now().toLocalTime().date();
    PdfBlocks body;
    body << _buildInfoSection(student, attendanceRate);
    body << std::make_unique<PdfSpace>(20);
    // The blocks are owned by the section's list and are moved into the body one by one, in order.
    for (auto &block : _buildSubjectsSection(courses))
        body << std::move(block);
    // Skipping the section also drops the gap before it, and it means the attendance table has at
    // least one row.
    if (!records.isEmpty()) {
        body << std::make_unique<PdfSpace>(20);
        for (auto &block : _buildAttendanceSection(records))
            body << std::move(block);
    }

    PdfPageFrame::Setup setup;
    setup.margin = 32;
    // The header does not depend on the page, so both arguments are ignored; the date is captured
    // by value and the blocks are built anew at each call.
    setup.header = [printedOn](int, int) { return _buildHeader(printedOn); };
    setup.footer = &StudentExportService::_buildFooter;
    setup.title = QStringLiteral("ملف الطالب - ") + student.name;
    return PdfPageFrame::write(fonts, setup, body);
}

PdfBlocks StudentExportService::_buildHeader(QDate printedOn)
{
    PdfBlocks blocks;
    blocks << std::make_unique<PdfEndsRow>(
        std::vector<PdfLine> { { QStringLiteral("Kestrova"), { 24, true, PdfPalette::brandBlue } },
            { QStringLiteral("منصة Kestrova - المعلم المستقل"), { 14 } } },
        std::vector<PdfLine> { { QStringLiteral("ملف الطالب"), { 18, true } },
            { QStringLiteral("تاريخ الطباعة: ") + WireFormats::calendarDate(printedOn),
                { 10, false, PdfPalette::darkGrey } } });
    blocks << PdfRule::divider();
    blocks << std::make_unique<PdfSpace>(10);
    return blocks;
}

PdfBlocks StudentExportService::_buildFooter(int page, int pageCount)
{
    PdfBlocks blocks;
    blocks << PdfRule::divider();
    blocks << std::make_unique<PdfEndsRow>(
        std::vector<PdfLine> {
            { QStringLiteral("Kestrova Management System"), { 10, false, PdfPalette::mutedGrey } } },
        std::vector<PdfLine> {
            { PdfPageFrame::pageLabel(page, pageCount), { 10, false, PdfPalette::mutedGrey } } });
    return blocks;
}

std::unique_ptr<PdfBlock> StudentExportService::_buildInfoSection(
    const Student &student, double attendanceRate)
{
    PdfBlocks first;
    first << _buildInfoRow(QStringLiteral("الاسم"), student.name);
    first << _buildInfoRow(QStringLiteral("المرحلة"), student.stage);
    first << _buildInfoRow(QStringLiteral("رقم الهاتف"), student.phone);
    // The email row is the only one left out when its value is absent.
    if (student.email)
        first << _buildInfoRow(QStringLiteral("البريد الإلكتروني"), *student.email);

    PdfBlocks second;
    // Every status but active reads as not active here, overdue included.
    second << _buildInfoRow(QStringLiteral("الحالة"),
        student.status == StudentStatus::active ? QStringLiteral("نشط") : QStringLiteral("غير نشط"));
    second << _buildInfoRow(QStringLiteral("العنوان"), student.address);
    // The rate is taken as a percentage and not scaled: 90 prints as ninety percent, while a
    // fraction such as 0.9 would print as less than one.
    second << _buildInfoRow(
        QStringLiteral("نسبة الحضور"), FormUtils::fixedHalfUp(attendanceRate, 1) + QLatin1Char('%'));

    std::vector<PdfBlocks> columns;
    columns.push_back(std::move(first));
    columns.push_back(std::move(second));
    return std::make_unique<PdfBox>(std::make_unique<PdfColumns>(std::move(columns), 20),
        PdfBox::Look { 10, std::nullopt, 1, PdfPalette::lineGrey, 4 });
}

// Stacks the line and the gap below it into one block, so a caller adds a row without spacing it.
std::unique_ptr<PdfBlock> StudentExportService::_buildInfoRow(const QString &label, const QString &value)
{
    PdfBlocks row;
    row << std::make_unique<PdfEndsRow>(std::vector<PdfLine> { { label + QLatin1Char(':'),
                                            { PdfTextStyle::bodySize, true, PdfPalette::labelGrey } } },
        std::vector<PdfLine> { { value, { PdfTextStyle::bodySize } } });
    row << std::make_unique<PdfSpace>(4);
    return std::make_unique<PdfStack>(std::move(row));
}

PdfBlocks StudentExportService::_buildSubjectsSection(const StudentCourses &courses)
{
    std::vector<std::vector<PdfCell>> rows;
    // The placeholder row fills all three columns and gives the heading row a row to stay with.
    if (courses.isEmpty()) {
        PdfCell empty = PdfCell::plain(QStringLiteral("لا توجد مواد"));
        empty.padding = 10;
        rows.push_back({ empty, PdfCell::plain(QString()), PdfCell::plain(QString()) });
    }
    for (const StudentCourse &course : courses) {
        // An absent name and an empty one are treated alike, and both print as "-".
        const QString name = course.courseName.value_or(QString());
        const double fee = course.fee;
        const QStringList &teachers = course.teacherNames;
        rows.push_back({ PdfCell::plain(name.isEmpty() ? QStringLiteral("-") : name),
            PdfCell::plain(WireFormats::realText(fee) + QStringLiteral(" ج")),
            PdfCell::plain(teachers.isEmpty() ? QStringLiteral("-") : teachers.join(QStringLiteral(", "))) });
    }
    PdfBlocks blocks;
    addTable(blocks, QStringLiteral("المواد المسجلة"),
        { PdfCell::heading(QStringLiteral("المادة")), PdfCell::heading(QStringLiteral("الرسوم")),
            PdfCell::heading(QStringLiteral("المعلم")) },
        std::move(rows));
    return blocks;
}

PdfBlocks StudentExportService::_buildAttendanceSection(const QList<AttendanceRecord> &records)
{
    std::vector<std::vector<PdfCell>> rows;
    // Takes the first ten, or all when there are fewer; these are the latest marks because the
    // records come newest first.
    for (const AttendanceRecord &record : records.mid(0, kAttendanceRows)) {
        // Trimming first makes a note of blanks alone print as "-".
        const QString notes = record.notes.value_or(QString()).trimmed();
        rows.push_back({ PdfCell::plain(WireFormats::calendarDate(record.date)),
            PdfCell::plain(attendanceLabel(record.status)),
            PdfCell::plain(notes.isEmpty() ? QStringLiteral("-") : notes) });
    }
    PdfBlocks blocks;
    addTable(blocks, QStringLiteral("سجل الحضور (آخر 10)"),
        { PdfCell::heading(QStringLiteral("التاريخ")), PdfCell::heading(QStringLiteral("الحالة")),
            PdfCell::heading(QStringLiteral("ملاحظات")) },
        std::move(rows));
    return blocks;
}
