#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "core/pdf/pdf_block.h"
#include "core/pdf/pdf_canvas.h"

// The columns and lines that all rows of one table share.
struct PdfTableLook
{
    // Relative column widths, the first column at the document's start.
    std::vector<double> flex;
    double lineWidth = 1;
    QColor lineColour = Qt::black;
};

struct PdfCell
{
    QString text;
    PdfTextStyle style {};
    PdfAlign align = PdfAlign::centre;
    double padding = 5;

    // A heading row's cell: bold body text, centred.
    static PdfCell heading(QString text) { return { std::move(text), { PdfTextStyle::bodySize, true } }; }
    static PdfCell plain(QString text, PdfAlign align = PdfAlign::centre)
    {
        return { std::move(text), {}, align };
    }
};

// One row of a table: its cells framed on every side, the text of each centred vertically. A table
// is a run of such blocks, so that it breaks between rows from one page to the next.
class PdfTableRow final : public PdfBlock
{
public:
    PdfTableRow(
        PdfTableLook look, std::vector<PdfCell> cells, std::optional<QColor> background = std::nullopt);
    double height(const PdfCanvas &canvas, double width) const override;
    void paint(PdfCanvas &canvas, const QRectF &box) const override;

private:
    QRectF cellBox(const PdfCanvas &canvas, const QRectF &row, int index) const;

    PdfTableLook m_look;
    std::vector<PdfCell> m_cells;
    std::optional<QColor> m_background;
};
