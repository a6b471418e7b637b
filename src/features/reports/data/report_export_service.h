#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_fonts.h"
#include "core/pdf/pdf_table_row.h"
#include "shared/models/models.h"

// The students list as a PDF document: a titled table of the given students with their grade,
// phone and status over as many A4 pages as it needs, headed with the print time and footed with
// the page numbers. The callers name the file and share it.
class ReportExportService final
{
public:
    ReportExportService() = delete;

    // The students in the order given; throws PdfException when a font does not load or the
    // document cannot be written.
    static QByteArray generateStudentListPdf(
        const QList<Student> &students, const PdfFontFiles &fonts = PdfFontFiles::bundled());

    // "نشط", "موقوف", "متأخر" or "غير نشط": the status as the students documents and the students
    // report name it.
    static QString statusLabel(StudentStatus status);

private:
    static PdfBlocks _buildHeader(const QDateTime &printedAt);
    static PdfBlocks _buildFooter(int page, int pageCount);
    static PdfBlocks _buildStudentsTable(const QList<Student> &students);
    static PdfCell _buildHeaderCell(const QString &text);
    static PdfCell _buildCell(const QString &text);
};
