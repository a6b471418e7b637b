/*
 * Lays out and paints one table row as a block. Both the height measurement and the painting take
 * their cell rectangles from the same column calculation, so text wraps at the same width in each.
 * The row is as tall as its tallest cell.
 */
#include "core/pdf/pdf_table_row.h"

#include <algorithm>
#include <numeric>

PdfTableRow::PdfTableRow(PdfTableLook look, std::vector<PdfCell> cells, std::optional<QColor> background)
    : m_look(std::move(look))
    , m_cells(std::move(cells))
    , m_background(std::move(background))
{
    // Gives every column exactly one cell: missing ones become empty default cells and surplus
    // ones are dropped, so an index is valid in both lists.
    m_cells.resize(m_look.flex.size());
}

QRectF PdfTableRow::cellBox(const PdfCanvas &canvas, const QRectF &row, int index) const
{
    const double total = std::accumulate(m_look.flex.cbegin(), m_look.flex.cend(), 0.0);
    const double before = std::accumulate(m_look.flex.cbegin(), m_look.flex.cbegin() + index, 0.0);
    const double width = row.width() * m_look.flex[index] / total;
    const double offset = row.width() * before / total;
    // With flex {1, 3} and a row from 0 to 400, column 1 is 300 wide at offset 100: its left edge
    // is 100 left to right, but 400 - 100 - 300 = 0 right to left.
    const double left
        = canvas.direction() == Qt::RightToLeft ? row.right() - offset - width : row.left() + offset;
    return QRectF(left, row.top(), width, row.height());
}

double PdfTableRow::height(const PdfCanvas &canvas, double width) const
{
    double height = 0;
    for (int i = 0; i < int(m_cells.size()); ++i) {
        const PdfCell &cell = m_cells[i];
        const double inner = cellBox(canvas, QRectF(0, 0, width, 0), i).width() - 2 * cell.padding;
        height = std::max(height, canvas.textHeight(cell.text, cell.style, inner) + 2 * cell.padding);
    }
    return height;
}

void PdfTableRow::paint(PdfCanvas &canvas, const QRectF &box) const
{
    // Painted first, as a later fill would cover the texts and cell lines.
    if (m_background)
        canvas.drawBox(box, m_background, 0, Qt::transparent);
    for (int i = 0; i < int(m_cells.size()); ++i) {
        const PdfCell &cell = m_cells[i];
        const QRectF outer = cellBox(canvas, box, i);
        const QRectF inner = outer.adjusted(cell.padding, cell.padding, -cell.padding, -cell.padding);
        const double textHeight = canvas.textHeight(cell.text, cell.style, inner.width());
        // Splits the spare height evenly: in a row 40 high with padding 5 and text 14 high, the
        // text starts 5 + (30 - 14) / 2 = 13 below the top.
        canvas.drawText(
            QRectF(inner.left(), inner.top() + (inner.height() - textHeight) / 2, inner.width(), textHeight),
            cell.text, cell.style, cell.align);
        canvas.drawBox(outer, std::nullopt, m_look.lineWidth, m_look.lineColour);
    }
}
