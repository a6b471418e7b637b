/*
 * Lays out a student's account statement as a list of blocks and has PdfPageFrame write them as
 * PDF bytes. The public method fills one list from top to bottom: heading, totals box, then the
 * payments table. The helpers append to that list or return a block for it, so the order of the
 * calls is the order on the page. The amounts are printed as the statement gives them; nothing is
 * summed or checked against the payments here.
 */
#include "features/students/data/account_statement_export_service.h"

#include <QJsonArray>

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_page_frame.h"
#include "core/pdf/pdf_palette.h"
#include "core/pdf/pdf_table_row.h"
#include "core/utils/json_read.h"
#include "core/utils/wire_formats.h"

namespace {

const QColor kPaidGreen(0x38, 0x8E, 0x3C);
const QColor kDueRed(0xD3, 0x2F, 0x2F);
const QColor kBoxGrey(0xF5, 0xF5, 0xF5);
// An inch is 72 points or 25.4 mm, so 1 mm is about 2.83 points and the 20 mm margin about 56.7.
constexpr double kPointsPerMillimetre = 72 / 25.4;
// A4's own margins: 2 cm on every side.
constexpr double kMargin = 20 * kPointsPerMillimetre;
// Bounds the table's length, as the document is set up as a single page.
constexpr int kPaymentRows = 10;

QString money(double amount)
{
    return WireFormats::realText(amount) + QStringLiteral(" ج");
}

double number(const QJsonObject &object, const QString &key)
{
    return JsonRead::number(JsonRead::field(object, key));
}

// The level-0 heading: the product and the document's name at the start, the student's at the end,
// a thin rule under them.
void addHeading(PdfBlocks &body, const QString &studentName)
{
    body << std::make_unique<PdfEndsRow>(
        std::vector<PdfLine> { { QStringLiteral("Kestrova"), { 24, true, PdfPalette::brandBlue } },
            { QStringLiteral("كشف حساب طالب"), { 16 } } },
        std::vector<PdfLine> { { studentName, { 20, true } } });
    body << std::make_unique<PdfSpace>(1 * kPointsPerMillimetre);
    body << std::make_unique<PdfRule>(1, Qt::black);
    body << std::make_unique<PdfSpace>(5 * kPointsPerMillimetre);
}

std::unique_ptr<PdfBlock> totalsBox(double paid, double due)
{
    // Builds one column, the label above its amount, both centred.
    const auto total = [](const QString &label, double amount, const QColor &colour) {
        PdfBlocks lines;
        lines << std::make_unique<PdfText>(
            label, PdfTextStyle { PdfTextStyle::bodySize, true }, PdfAlign::centre);
        lines << std::make_unique<PdfText>(
            money(amount), PdfTextStyle { 18, false, colour }, PdfAlign::centre);
        return lines;
    };
    // The columns own their blocks, so they are moved in one by one; a braced list would have to
    // copy them.
    std::vector<PdfBlocks> columns;
    columns.push_back(total(QStringLiteral("المدفوع"), paid, kPaidGreen));
    // Red marks an open debt: a due of 150 is red, while 0 or a negative amount is grey.
    columns.push_back(total(QStringLiteral("المتبقي"), due, due > 0 ? kDueRed : PdfPalette::darkGrey));
    return std::make_unique<PdfBox>(std::make_unique<PdfColumns>(std::move(columns), 20),
        PdfBox::Look { 10, kBoxGrey, 0, Qt::transparent, 4 });
}

void addPayments(PdfBlocks &body, const QJsonArray &payments)
{
    const PdfTableLook look { { 1, 1, 1 }, 1, PdfPalette::lineGrey };
    // The figures stand at the start of their cells.
    const auto cell = [](const QString &text) { return PdfCell::plain(text, PdfAlign::start); };
    body << std::make_unique<PdfText>(QStringLiteral("آخر المعاملات"), PdfTextStyle { 16, true });
    body << std::make_unique<PdfSpace>(5);
    body << std::make_unique<PdfTableRow>(look,
        std::vector<PdfCell> { PdfCell::heading(QStringLiteral("التاريخ")),
            PdfCell::heading(QStringLiteral("المبلغ")), PdfCell::heading(QStringLiteral("المدفوع")) },
        PdfPalette::headingRowBlue);
    // Stops at whichever bound comes first: 3 payments give 3 rows, 25 give 10. The array's order
    // is kept without sorting, so the title's "latest" holds when the statement lists the newest
    // first.
    for (qsizetype i = 0; i < payments.size() && i < kPaymentRows; ++i) {
        // An element that is not an object reads as an empty one, and the missing "created_at"
        // then ends the export with an exception.
        const QJsonObject payment = payments.at(i).toObject();
        // The day the payment was made where the centre is; through UTC a payment made after local
        // midnight would fall on the day before.
        const QDateTime createdAt
            = JsonRead::requiredDateTime(JsonRead::field(payment, QStringLiteral("created_at")));
        body << std::make_unique<PdfTableRow>(look,
            std::vector<PdfCell> { cell(WireFormats::calendarDate(createdAt)),
                cell(WireFormats::realText(number(payment, QStringLiteral("amount")))),
                cell(WireFormats::realText(number(payment, QStringLiteral("paid_amount")))) });
    }
}

} // namespace

QByteArray AccountStatementExportService::generateAccountStatementPdf(
    const QJsonObject &statement, const QString &studentName, const PdfFontFiles &fonts)
{
    PdfBlocks body;
    addHeading(body, studentName);
    body << std::make_unique<PdfSpace>(20);
    body << totalsBox(
        number(statement, QStringLiteral("total_paid")), number(statement, QStringLiteral("total_due")));
    body << std::make_unique<PdfSpace>(20);
    const QJsonArray payments = statement.value(QStringLiteral("payments")).toArray();
    // A "payments" value that is missing or not an array reads as empty too; the title and heading
    // row are then left out with the rows.
    if (!payments.isEmpty())
        addPayments(body, payments);

    PdfPageFrame::Setup setup;
    setup.margin = kMargin;
    setup.singlePage = true;
    setup.title = QStringLiteral("كشف حساب طالب - ") + studentName;
    return PdfPageFrame::write(fonts, setup, body);
}
