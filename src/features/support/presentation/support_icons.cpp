/*
 * Paints the support icons as line drawings of any size and colour. pathOf() gives the outline in
 * grid units, and pixmap() scales the painter so that one path serves all sizes. Shapes are
 * stroked and not filled, so a new icon must read as lines alone.
 */
#include "features/support/presentation/support_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Drawn on a 24 x 24 grid with a 2-wide rounded stroke, as the shared icons are.
QPainterPath pathOf(SupportIcon icon)
{
    QPainterPath path;
    switch (icon) {
    case SupportIcon::headset:
        // Angles start at the right and grow anticlockwise, so 180 is the left end (4, 12) and the
        // sweep of -180 runs over the top to (20, 12). Without the move, arcTo() would first draw
        // a line from the path's current point.
        path.arcMoveTo(QRectF(4, 4, 16, 16), 180);
        path.arcTo(QRectF(4, 4, 16, 16), 180, -180);
        path.addRoundedRect(QRectF(3.5, 12, 4, 7), 1.5, 1.5);
        path.addRoundedRect(QRectF(16.5, 12, 4, 7), 1.5, 1.5);
        path.moveTo(18.5, 19);
        path.quadTo(18.5, 21.5, 14, 21.5);
        break;
    case SupportIcon::send:
        path.moveTo(3.5, 4);
        path.lineTo(21, 12);
        path.lineTo(3.5, 20);
        path.lineTo(6, 12);
        path.closeSubpath();
        path.moveTo(6, 12);
        path.lineTo(13, 12);
        break;
    case SupportIcon::lowPriority:
        path.moveTo(4, 6);
        path.lineTo(12, 6);
        path.moveTo(4, 12);
        path.lineTo(10, 12);
        path.moveTo(4, 18);
        path.lineTo(8, 18);
        path.moveTo(17, 5);
        path.lineTo(17, 19);
        path.moveTo(14, 16);
        path.lineTo(17, 19);
        path.lineTo(20, 16);
        break;
    case SupportIcon::waves:
        // Each row swings up and then down around its own y, with control points 3 units off: 4
        // and 10 for the row at 7.
        for (const qreal y : {7.0, 12.0, 17.0}) {
            path.moveTo(3, y);
            path.cubicTo(6, y - 3, 9, y - 3, 12, y);
            path.cubicTo(15, y + 3, 18, y + 3, 21, y);
        }
        break;
    case SupportIcon::exclamation:
        path.moveTo(12, 4);
        path.lineTo(12, 15);
        // A line only 0.1 long: the round caps of the pen turn it into a dot about 2 units wide.
        path.moveTo(12, 19.5);
        path.lineTo(12, 19.6);
        break;
    case SupportIcon::question:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(9.5, 9.5);
        path.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
        path.cubicTo(14.5, 11.5, 12, 11.5, 12, 14);
        path.moveTo(12, 17);
        path.lineTo(12, 17.1);
        break;
    }
    return path;
}

} // namespace

QPixmap SupportIcons::pixmap(SupportIcon icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // Size 16 at a ratio of 2 gives 32 x 32 real pixels, while the painter goes on counting in 16.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is scaled as well: at size 16 its width of 2 becomes 2 * 16 / 24, about 1.33.
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pathOf(icon));
    return pm;
}
