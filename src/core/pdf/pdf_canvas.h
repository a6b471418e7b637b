#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

#include "core/pdf/pdf_fonts.h"

class QPainter;
class QPaintDevice;

// How a text is set: its size in points, its face and its colour.
struct PdfTextStyle
{
    // The documents' running text and table cells.
    static constexpr double bodySize = 11;

    double size = bodySize;
    bool bold = false;
    QColor colour = Qt::black;
};

// Where a text sits across its box. Start and end follow the document's direction: in a right-to-left
// document the start is the right edge.
enum class PdfAlign { start, centre, end };

// The painter of one document, measured and addressed in points (1/72 inch) while the writer works
// at its own resolution. Texts wrap at word boundaries (inside a word when one word is too long) and
// run in the direction of their first strong letter, so a phone number or a date reads left to right
// inside a right-to-left page.
class PdfCanvas final
{
public:
    PdfCanvas(QPainter &painter, PdfFonts fonts, double dotsPerPoint, Qt::LayoutDirection direction);

    Qt::LayoutDirection direction() const { return m_direction; }
    QFont font(const PdfTextStyle &style) const;

    // The height of `text` wrapped to `width`; an empty text has the height of one line.
    double textHeight(const QString &text, const PdfTextStyle &style, double width) const;
    // The width of the widest line of `text` when nothing wraps.
    double naturalWidth(const QString &text, const PdfTextStyle &style) const;
    // Draws `text` wrapped to the box's width from its top edge.
    void drawText(const QRectF &box, const QString &text, const PdfTextStyle &style, PdfAlign align);

    void drawLine(QPointF from, QPointF to, double width, const QColor &colour);
    // A box with an optional fill and an optional outline (width 0: none) and round corners.
    void drawBox(const QRectF &box, std::optional<QColor> fill, double outlineWidth, const QColor &outline,
        double cornerRadius = 0);
    // Keeps what follows inside `box` (none: anywhere).
    void clipTo(std::optional<QRectF> box);

private:
    QRectF toDevice(const QRectF &box) const;
    QPaintDevice *device() const;

    QPainter &m_painter;
    PdfFonts m_fonts;
    double m_dotsPerPoint;
    Qt::LayoutDirection m_direction;
};
