#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/pdf/pdf_fonts.h"

// A student's account statement as a one-page PDF document: the totals paid and still due and the
// first ten payments of the statement the backend computed.
class AccountStatementExportService final
{
public:
    AccountStatementExportService() = delete;

    // `statement` holds "total_paid", "total_due" (absent: 0) and "payments", each with "amount",
    // "paid_amount" and "created_at". A payment's date is the local calendar date of its
    // "created_at". Throws JsonReadError when a shown payment has no readable "created_at" and
    // PdfException when a font does not load or the document cannot be written.
    static QByteArray generateAccountStatementPdf(const QJsonObject &statement, const QString &studentName,
        const PdfFontFiles &fonts = PdfFontFiles::bundled());
};
