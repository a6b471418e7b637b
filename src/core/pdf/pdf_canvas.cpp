#include "core/pdf/pdf_canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// The layout of one text, in device units.
struct LaidText
{
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

Qt::Alignment horizontal(PdfAlign align, Qt::LayoutDirection direction)
{
    const bool rtl = direction == Qt::RightToLeft;
    switch (align) {
    case PdfAlign::start:
        return rtl ? Qt::AlignRight : Qt::AlignLeft;
    case PdfAlign::end:
        return rtl ? Qt::AlignLeft : Qt::AlignRight;
    case PdfAlign::centre:
        break;
    }
    return Qt::AlignHCenter;
}

// Qt 6.4 reverses the parts of "2026-01-31" inside right-to-left text (it does not join a hyphen
// between digits into the number); kept apart from the text around it, a number reads as written.
QString isolateNumbers(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("(\\d+(?:[-.,:/]\\d+)+)"));
    QString isolated = text;
    isolated.replace(number, QStringLiteral("\u2066\\1\u2069"));
    return isolated;
}

// The isolating marks have no glyph in the document's faces: merged with the machine's fonts, the
// first installed font that has one would be embedded in the document for these invisible marks.
QList<QTextLayout::FormatRange> unmergedMarks(const QString &text, const QFont &font)
{
    QFont own = font;
    own.setStyleStrategy(QFont::NoFontMerging);
    QTextCharFormat format;
    format.setFont(own);
    QList<QTextLayout::FormatRange> marks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\u2066' || text[i] == u'\u2069')
            marks.append({int(i), 1, format});
    }
    return marks;
}

// Room added to every line, so that a text measured at its natural width is never wrapped by the
// rounding between points and device units.
constexpr double kLineSlack = 1;
constexpr double kUnbounded = 1e9;

LaidText layOut(QString text, const QFont &font, QPaintDevice *device, double width, Qt::Alignment align)
{
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const bool rtl = text.isRightToLeft();
    if (rtl)
        text = isolateNumbers(text);
    LaidText laid { std::make_unique<QTextLayout>(text, font, device), 0 };
    if (rtl)
        laid.layout->setFormats(unmergedMarks(text, font));
    QTextOption option;
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Absolute: the side was chosen from the document's direction, not the text's.
    option.setAlignment(align | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    for (QTextLine line = laid.layout->createLine(); line.isValid(); line = laid.layout->createLine()) {
        line.setLineWidth(width + kLineSlack);
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
    }
    laid.layout->endLayout();
    if (laid.height == 0)
        laid.height = QFontMetricsF(font, device).height();
    return laid;
}

} // namespace

PdfCanvas::PdfCanvas(QPainter &painter, PdfFonts fonts, double dotsPerPoint, Qt::LayoutDirection direction)
    : m_painter(painter)
    , m_fonts(std::move(fonts))
    , m_dotsPerPoint(dotsPerPoint)
    , m_direction(direction)
{
}

QFont PdfCanvas::font(const PdfTextStyle &style) const
{
    QFont font(style.bold ? m_fonts.boldFamily : m_fonts.regularFamily);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(style.size);
    // Outlines go into the document as they are designed; hinting would bend the spacing to the
    // writer's grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double PdfCanvas::textHeight(const QString &text, const PdfTextStyle &style, double width) const
{
    return layOut(text, font(style), device(), width * m_dotsPerPoint, Qt::AlignLeft).height / m_dotsPerPoint;
}

double PdfCanvas::naturalWidth(const QString &text, const PdfTextStyle &style) const
{
    // Measured as drawn: QFontMetricsF::horizontalAdvance comes out a little narrower than the laid
    // out line, which then wraps.
    const LaidText laid = layOut(text, font(style), device(), kUnbounded, Qt::AlignLeft);
    double widest = 0;
    for (int i = 0; i < laid.layout->lineCount(); ++i)
        widest = std::max(widest, laid.layout->lineAt(i).naturalTextWidth());
    return widest / m_dotsPerPoint;
}

void PdfCanvas::drawText(const QRectF &box, const QString &text, const PdfTextStyle &style, PdfAlign align)
{
    const QRectF target = toDevice(box);
    const LaidText laid = layOut(text, font(style), device(), target.width(), horizontal(align, m_direction));
    m_painter.setPen(style.colour);
    laid.layout->draw(&m_painter, target.topLeft());
}

void PdfCanvas::drawLine(QPointF from, QPointF to, double width, const QColor &colour)
{
    m_painter.setPen(QPen(colour, width * m_dotsPerPoint, Qt::SolidLine, Qt::FlatCap));
    m_painter.drawLine(from * m_dotsPerPoint, to * m_dotsPerPoint);
}

void PdfCanvas::drawBox(const QRectF &box, std::optional<QColor> fill, double outlineWidth,
    const QColor &outline, double cornerRadius)
{
    m_painter.setPen(outlineWidth > 0 ? QPen(outline, outlineWidth * m_dotsPerPoint) : QPen(Qt::NoPen));
    m_painter.setBrush(fill ? QBrush(*fill) : QBrush(Qt::NoBrush));
    const double radius = cornerRadius * m_dotsPerPoint;
    if (radius > 0)
        m_painter.drawRoundedRect(toDevice(box), radius, radius);
    else
        m_painter.drawRect(toDevice(box));
    m_painter.setBrush(Qt::NoBrush);
}

void PdfCanvas::clipTo(std::optional<QRectF> box)
{
    if (box)
        m_painter.setClipRect(toDevice(*box));
    else
        m_painter.setClipping(false);
}

QRectF PdfCanvas::toDevice(const QRectF &box) const
{
    return QRectF(box.topLeft() * m_dotsPerPoint, box.size() * m_dotsPerPoint);
}

QPaintDevice *PdfCanvas::device() const
{
    return m_painter.device();
}
