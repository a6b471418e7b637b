#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_fonts.h"
#include "features/students/domain/student_course.h"
#include "shared/models/models.h"

// The student profile as a PDF document: the student's particulars, enrolled courses and latest
// attendance marks on A4 pages, headed with the print date and footed with the page numbers.
class StudentExportService final
{
public:
    StudentExportService() = delete;

    // `courses` are the student's enrolled courses; `records` come newest first and the first 10 are shown;
    // `attendanceRate` is in percent. Throws PdfException when a font does not load or the document
    // cannot be written.
    static QByteArray generateStudentProfilePdf(const Student &student, const StudentCourses &courses,
        const QList<AttendanceRecord> &records, double attendanceRate,
        const PdfFontFiles &fonts = PdfFontFiles::bundled());

private:
    static PdfBlocks _buildHeader(QDate printedOn);
    static PdfBlocks _buildFooter(int page, int pageCount);
    static std::unique_ptr<PdfBlock> _buildInfoSection(const Student &student, double attendanceRate);
    static std::unique_ptr<PdfBlock> _buildInfoRow(const QString &label, const QString &value);
    static PdfBlocks _buildSubjectsSection(const StudentCourses &courses);
    static PdfBlocks _buildAttendanceSection(const QList<AttendanceRecord> &records);
};
