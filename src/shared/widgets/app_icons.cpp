/*
 * Draws the program's icons from vector paths, so they stay sharp when scaled. strokeOn24Grid only
 * builds and strokes a path in grid units and relies on AppIcons::paint for the scale, pen and
 * empty brush. The icon engine and the pixmap function both go through that paint, so the two
 * routes give the same drawing; tinted instead recolours an icon that already exists.
 */
#include "shared/widgets/app_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every icon is drawn on a 24 x 24 grid with a 2-wide rounded stroke, as the outlined icon sets
// are.
void strokeOn24Grid(QPainter &p, AppIcon icon)
{
    QPainterPath path;
    switch (icon) {
    case AppIcon::search:
        path.addEllipse(QPointF(10, 10), 6, 6);
        // The circle's rim on the diagonal is at about 10 + 6 * 0.707 = 14.24, so the handle
        // starts just at it.
        path.moveTo(14.5, 14.5);
        path.lineTo(20, 20);
        break;
    case AppIcon::close:
        path.moveTo(6, 6);
        path.lineTo(18, 18);
        path.moveTo(18, 6);
        path.lineTo(6, 18);
        break;
    case AppIcon::filter:
        path.moveTo(4, 5);
        path.lineTo(20, 5);
        path.lineTo(14, 12);
        path.lineTo(14, 19);
        path.lineTo(10, 17);
        path.lineTo(10, 12);
        // Draws the missing left slope, from (10, 12) back to (4, 5).
        path.closeSubpath();
        break;
    case AppIcon::refresh:
        // arcTo draws a line from the current position to the arc's start, so the position is
        // moved there first. Angles run counter-clockwise from three o'clock: 60 plus 290 ends at
        // 350, leaving a gap of 70 degrees for the arrow head.
        path.arcMoveTo(QRectF(5, 5, 14, 14), 60);
        path.arcTo(QRectF(5, 5, 14, 14), 60, 290);
        path.moveTo(15.5, 3.5);
        path.lineTo(15.5, 6.9);
        path.lineTo(12.1, 6.9);
        break;
    case AppIcon::check:
        path.moveTo(5, 12.5);
        path.lineTo(10, 17.5);
        path.lineTo(19, 7);
        break;
    case AppIcon::add:
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        break;
    case AppIcon::inbox:
        path.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        path.moveTo(3.5, 14);
        path.lineTo(8, 14);
        // Two curves mirrored about x = 12 form the dip of the tray.
        path.cubicTo(8.5, 16, 10, 17, 12, 17);
        path.cubicTo(14, 17, 15.5, 16, 16, 14);
        path.lineTo(20.5, 14);
        break;
    case AppIcon::arrowUp:
        path.moveTo(12, 19);
        path.lineTo(12, 5);
        path.moveTo(6, 11);
        path.lineTo(12, 5);
        path.lineTo(18, 11);
        break;
    case AppIcon::arrowDown:
        path.moveTo(12, 5);
        path.lineTo(12, 19);
        path.moveTo(6, 13);
        path.lineTo(12, 19);
        path.lineTo(18, 13);
        break;
    case AppIcon::sort:
        path.moveTo(4, 7);
        path.lineTo(20, 7);
        path.moveTo(4, 12);
        path.lineTo(14, 12);
        path.moveTo(4, 17);
        path.lineTo(9, 17);
        break;
    case AppIcon::clearAll:
        path.moveTo(9, 7);
        path.lineTo(20, 7);
        path.moveTo(6.5, 12);
        path.lineTo(17.5, 12);
        path.moveTo(4, 17);
        path.lineTo(15, 17);
        break;
    case AppIcon::calendar:
        path.addRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        path.moveTo(4, 10);
        path.lineTo(20, 10);
        path.moveTo(8, 3.5);
        path.lineTo(8, 7);
        path.moveTo(16, 3.5);
        path.lineTo(16, 7);
        break;
    }
    p.drawPath(path);
}

// Keeps only the icon and its colour and draws afresh for each request, so one QIcon serves
// different sizes.
class PaintedIconEngine final : public QIconEngine
{
public:
    PaintedIconEngine(AppIcon icon, QColor color) : m_icon(icon), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Fades in proportion to the colour's own opacity: 0.5 becomes 0.19. The other modes are
        // drawn alike.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        AppIcons::paint(*painter, m_icon, rect, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new QPixmap holds undefined pixels, and the strokes cover only part of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    // The caller owns the copy; QIcon asks for one when it detaches from a shared icon.
    QIconEngine *clone() const override { return new PaintedIconEngine(m_icon, m_color); }

private:
    AppIcon m_icon;
    QColor m_color;
};

} // namespace

void AppIcons::paint(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(rect.width(), rect.height());
    // Centres the largest square that fits: a 40 x 24 rect at the origin gives side 24, moved 8 to
    // the right. Translating before scaling keeps this offset in the painter's units, not in grid
    // units.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The pen scales with the grid, so at side 48 the stroke is 4 wide.
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    strokeOn24Grid(painter, icon);
    painter.restore();
}

QIcon AppIcons::icon(AppIcon icon, const QColor &color)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(icon, color));
}

QPixmap AppIcons::pixmap(AppIcon icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // Allocated in device pixels: size 20 at ratio 2 makes 40 x 40, while painting still runs from
    // 0 to 20.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

QPixmap AppIcons::tinted(const QIcon &icon, int size, const QColor &color, qreal devicePixelRatio)
{
    QPixmap pm = icon.pixmap(QSize(size, size), devicePixelRatio);
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn keeps the pixmap's opacity and replaces its colour, so the shape and its soft edges
    // survive.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // rect() counts device pixels; above ratio 1 it reaches past the painter's area, and the
    // excess is clipped.
    p.fillRect(pm.rect(), color);
    return pm;
}
