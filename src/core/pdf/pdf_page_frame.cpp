#include "core/pdf/pdf_page_frame.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

#include "core/pdf/pdf_canvas.h"
#include "core/pdf/pdf_exception.h"

namespace {

constexpr int kDotsPerInch = 1200;
constexpr double kDotsPerPoint = kDotsPerInch / 72.0;
constexpr double kPointsPerMillimetre = 72 / 25.4;
// Lines on a body's edge are drawn half outside it; the clip lets them through.
constexpr double kClipAllowance = 2;

struct Placed
{
    const PdfBlock *block;
    double top;
    double height;
};
using Page = std::vector<Placed>;

double heightOf(const PdfCanvas &canvas, const PdfBlocks &blocks, double width)
{
    double height = 0;
    for (const auto &block : blocks)
        height += block->height(canvas, width);
    return height;
}

void paintFrom(PdfCanvas &canvas, const PdfBlocks &blocks, double left, double top, double width)
{
    for (const auto &block : blocks) {
        const double height = block->height(canvas, width);
        block->paint(canvas, QRectF(left, top, width, height));
        top += height;
    }
}

// Breaks the body into pages. A block and the blocks it keeps with move to a new page together
// when they do not fit below what the page holds; a block taller than a whole page starts one of
// its own and is cut at its foot.
std::vector<Page> paginate(const PdfCanvas &canvas, const PdfBlocks &body, double width, double pageHeight)
{
    std::vector<double> heights;
    heights.reserve(body.size());
    for (const auto &block : body)
        heights.push_back(block->height(canvas, width));

    std::vector<Page> pages(1);
    double y = 0;
    const auto place = [&](std::size_t i) {
        if (!pages.back().empty() && y + heights[i] > pageHeight) {
            pages.emplace_back();
            y = 0;
        }
        if (pages.back().empty() && body[i]->isSpace())
            return;
        pages.back().push_back({ body[i].get(), y, heights[i] });
        y += heights[i];
    };
    for (std::size_t first = 0; first < body.size();) {
        std::size_t last = first;
        while (last + 1 < body.size() && body[last]->keepsWithNext())
            ++last;
        double together = 0;
        for (std::size_t i = first; i <= last; ++i)
            together += heights[i];
        if (!pages.back().empty() && y + together > pageHeight && together <= pageHeight) {
            pages.emplace_back();
            y = 0;
        }
        for (std::size_t i = first; i <= last; ++i)
            place(i);
        first = last + 1;
    }
    return pages;
}

} // namespace

QString PdfPageFrame::pageLabel(int page, int pageCount)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
}

QByteArray PdfPageFrame::write(const PdfFontFiles &fontFiles, const Setup &setup, const PdfBlocks &body)
{
    const PdfFonts fonts = PdfFonts::load(fontFiles);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    const QPageSize a4(QPageSize::A4);
    writer.setPageSize(a4);
    writer.setPageOrientation(QPageLayout::Portrait);
    // The frame keeps its own margins; the painter's origin is the page's corner.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kDotsPerInch);
    writer.setCreator(QStringLiteral("Kestrova"));
    writer.setTitle(setup.title);

    QPainter painter;
    if (!painter.begin(&writer))
        throw PdfException(QStringLiteral("Could not write the PDF document"));
    PdfCanvas canvas(painter, fonts, kDotsPerPoint, Qt::RightToLeft);

    const QSizeF page = a4.size(QPageSize::Millimeter) * kPointsPerMillimetre;
    const double left = setup.margin;
    const double width = page.width() - 2 * setup.margin;
    // The running blocks are laid out once to learn how much room they leave, and again on every
    // page with its number and the page count, which only the body's layout tells.
    const auto running
        = [](const RunningBlocks &make, int n, int count) { return make ? make(n, count) : PdfBlocks(); };
    const double headerHeight = heightOf(canvas, running(setup.header, 1, 1), width);
    const double footerHeight = heightOf(canvas, running(setup.footer, 1, 1), width);
    const double bodyTop = setup.margin + headerHeight;
    const double bodyHeight = page.height() - 2 * setup.margin - headerHeight - footerHeight;

    std::vector<Page> pages = paginate(canvas, body, width, bodyHeight);
    if (setup.singlePage)
        pages.resize(1);
    const int pageCount = int(pages.size());
    for (int n = 1; n <= pageCount; ++n) {
        if (n > 1 && !writer.newPage())
            throw PdfException(QStringLiteral("Could not write the PDF document"));
        paintFrom(canvas, running(setup.header, n, pageCount), left, setup.margin, width);
        canvas.clipTo(QRectF(left, bodyTop, width, bodyHeight)
                          .adjusted(-kClipAllowance, -kClipAllowance, kClipAllowance, kClipAllowance));
        for (const Placed &placed : pages[n - 1])
            placed.block->paint(canvas, QRectF(left, bodyTop + placed.top, width, placed.height));
        canvas.clipTo(std::nullopt);
        paintFrom(canvas, running(setup.footer, n, pageCount), left,
            page.height() - setup.margin - footerHeight, width);
    }
    if (!painter.end())
        throw PdfException(QStringLiteral("Could not write the PDF document"));
    return buffer.data();
}
