/*
 * Measures and paints the pieces of a PDF page, from single texts to containers that pass both
 * calls on to their content. Painting measures again instead of remembering earlier results, so
 * height() and paint() must derive the same widths; otherwise text would wrap differently and
 * overrun the space given to it. The canvas supplies the text measurements and the reading
 * direction, which mirrors rows and columns.
 */
#include "core/pdf/pdf_blocks.h"

#include <algorithm>

#include "core/pdf/pdf_palette.h"

namespace {

// Gap kept between the two parts of an ends row.
constexpr double kEndsGap = 10;

double linesHeight(const PdfCanvas &canvas, const std::vector<PdfLine> &lines, double width)
{
    double height = 0;
    for (const PdfLine &line : lines)
        height += canvas.textHeight(line.text, line.style, width);
    return height;
}

// The widest line decides; an empty list gives 0, so a row may have an empty side.
double naturalWidth(const PdfCanvas &canvas, const std::vector<PdfLine> &lines)
{
    double widest = 0;
    for (const PdfLine &line : lines)
        widest = std::max(widest, canvas.naturalWidth(line.text, line.style));
    return widest;
}

// The box is a copy whose top moves down by the height of each line. Only its left, top and width
// are used, so its own height does not limit the lines.
void paintLines(PdfCanvas &canvas, const std::vector<PdfLine> &lines, QRectF box, PdfAlign align)
{
    for (const PdfLine &line : lines) {
        const double height = canvas.textHeight(line.text, line.style, box.width());
        canvas.drawText(QRectF(box.left(), box.top(), box.width(), height), line.text, line.style, align);
        box.setTop(box.top() + height);
    }
}

} // namespace

PdfText::PdfText(QString text, PdfTextStyle style, PdfAlign align)
    : m_text(std::move(text))
    , m_style(std::move(style))
    , m_align(align)
{
}

double PdfText::height(const PdfCanvas &canvas, double width) const
{
    return canvas.textHeight(m_text, m_style, width);
}

void PdfText::paint(PdfCanvas &canvas, const QRectF &box) const
{
    canvas.drawText(box, m_text, m_style, m_align);
}

PdfRule::PdfRule(double thickness, QColor colour, double bandHeight)
    : m_thickness(thickness)
    , m_colour(std::move(colour))
    , m_band(std::max(thickness, bandHeight))
{
}

std::unique_ptr<PdfRule> PdfRule::divider()
{
    return std::make_unique<PdfRule>(1, PdfPalette::lineGrey, 16);
}

void PdfRule::paint(PdfCanvas &canvas, const QRectF &box) const
{
    // Centred in the band and not in the box: a divider, 1 thick in a band of 16, is drawn 8 below
    // the top.
    const double y = box.top() + m_band / 2;
    canvas.drawLine(QPointF(box.left(), y), QPointF(box.right(), y), m_thickness, m_colour);
}

PdfEndsRow::PdfEndsRow(std::vector<PdfLine> start, std::vector<PdfLine> end)
    : m_start(std::move(start))
    , m_end(std::move(end))
{
}

PdfEndsRow::Widths PdfEndsRow::widths(const PdfCanvas &canvas, double width) const
{
    const double start = naturalWidth(canvas, m_start);
    const double end = naturalWidth(canvas, m_end);
    // When both parts fit, the end part gets all the rest: natural widths of 100 and 200 in a row
    // of 500 give 100 and 390.
    if (start + end + kEndsGap <= width)
        return { start, width - start - kEndsGap };
    // The start part gives way, but never below half the row unless it is naturally narrower. In a
    // row of 500, parts of 300 and 300 become 250 and 240, while 100 and 450 become 100 and 390.
    const double kept = std::min(start, width / 2);
    return { kept, std::max(0.0, width - kept - kEndsGap) };
}

double PdfEndsRow::height(const PdfCanvas &canvas, double width) const
{
    const Widths w = widths(canvas, width);
    return std::max(linesHeight(canvas, m_start, w.start), linesHeight(canvas, m_end, w.end));
}

void PdfEndsRow::paint(PdfCanvas &canvas, const QRectF &box) const
{
    const Widths w = widths(canvas, box.width());
    const bool rtl = canvas.direction() == Qt::RightToLeft;
    const auto place = [&](const std::vector<PdfLine> &lines, double width, bool atRight, PdfAlign align) {
        const double height = linesHeight(canvas, lines, width);
        const double left = atRight ? box.right() - width : box.left();
        paintLines(
            canvas, lines, QRectF(left, box.top() + (box.height() - height) / 2, width, height), align);
    };
    // The start part lies at the right edge in a right-to-left document and at the left otherwise;
    // the end part takes the opposite edge.
    place(m_start, w.start, rtl, PdfAlign::start);
    place(m_end, w.end, !rtl, PdfAlign::end);
}

double PdfStack::height(const PdfCanvas &canvas, double width) const
{
    double height = 0;
    for (const auto &block : m_blocks)
        height += block->height(canvas, width);
    return height;
}

void PdfStack::paint(PdfCanvas &canvas, const QRectF &box) const
{
    double top = box.top();
    for (const auto &block : m_blocks) {
        // The same width as in height(), so the blocks together fill just the height that was
        // announced.
        const double height = block->height(canvas, box.width());
        block->paint(canvas, QRectF(box.left(), top, box.width(), height));
        top += height;
    }
}

PdfColumns::PdfColumns(std::vector<PdfBlocks> columns, double gap)
    : m_gap(gap)
{
    m_columns.reserve(columns.size());
    // Moved because the blocks are held by unique_ptr and can't be copied.
    for (PdfBlocks &blocks : columns)
        m_columns.emplace_back(std::move(blocks));
}

QRectF PdfColumns::column(const PdfCanvas &canvas, const QRectF &box, int index) const
{
    const int count = int(m_columns.size());
    // Three columns with a gap of 10 in a width of 320 are 100 wide each. Right to left, index 0
    // becomes the third from the left and starts at 220. The callers loop over the columns, so the
    // count is not zero here.
    const double width = (box.width() - m_gap * (count - 1)) / count;
    const int fromLeft = canvas.direction() == Qt::RightToLeft ? count - 1 - index : index;
    return QRectF(box.left() + fromLeft * (width + m_gap), box.top(), width, box.height());
}

double PdfColumns::height(const PdfCanvas &canvas, double width) const
{
    double height = 0;
    // The tallest column sets the height; the box passed to column() serves only to work out the
    // width.
    for (int i = 0; i < int(m_columns.size()); ++i)
        height = std::max(
            height, m_columns[i].height(canvas, column(canvas, QRectF(0, 0, width, 0), i).width()));
    return height;
}

void PdfColumns::paint(PdfCanvas &canvas, const QRectF &box) const
{
    for (int i = 0; i < int(m_columns.size()); ++i)
        m_columns[i].paint(canvas, column(canvas, box, i));
}

PdfBox::PdfBox(std::unique_ptr<PdfBlock> content, Look look)
    : m_content(std::move(content))
    , m_look(std::move(look))
{
}

double PdfBox::height(const PdfCanvas &canvas, double width) const
{
    // The padding counts on both sides: with 8, a width of 200 leaves 184 for the content, and 16
    // is added to its height. The outline adds nothing.
    return m_content->height(canvas, width - 2 * m_look.padding) + 2 * m_look.padding;
}

void PdfBox::paint(PdfCanvas &canvas, const QRectF &box) const
{
    // The outline is drawn inside the box, so that it is not cut where the box meets a page's edge.
    const double inset = m_look.outlineWidth / 2;
    canvas.drawBox(box.adjusted(inset, inset, -inset, -inset), m_look.background, m_look.outlineWidth,
        m_look.outline, m_look.cornerRadius);
    // Measured from the edge of the box and not from the outline, to match the width used in
    // height().
    const double p = m_look.padding;
    m_content->paint(canvas, box.adjusted(p, p, -p, -p));
}
