/*
 * Draws the application's icons as stroked vector paths, so one description of each icon serves
 * every size, colour and pixel density. The path that strokeOn24Grid builds holds only grid
 * coordinates; AppIcons::paint must first set the scale, the pen and the empty brush on the
 * painter. A QIcon made here carries a small engine that calls back into AppIcons::paint whenever
 * Qt asks for the icon, while the pixmap function paints once into an image of its own. Tinting
 * takes a different road: it recolours the pixels of any QIcon and uses no path from here.
 */
#include "core/theme/app_icons.h"

#include <QIconEngine>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Every icon is drawn on a 24 x 24 grid with a 2-wide rounded stroke, as the outlined icon sets
// are.
void strokeOn24Grid(QPainter &p, AppIcon icon)
{
    // Collects the whole icon before anything is painted, so crossing strokes are covered once and
    // a translucent colour stays even where they meet. The switch has no default: a value without
    // a case leaves the path empty and draws nothing.
    QPainterPath path;
    switch (icon) {
    case AppIcon::search:
        path.addEllipse(QPointF(10, 10), 6, 6);
        // Lifts the pen: without it the handle would start from the point where the ellipse ended.
        // The lens meets the diagonal at 10 + 6 * 0.707, about 14.24, so a start at 14.5 touches
        // its rim.
        path.moveTo(14.5, 14.5);
        path.lineTo(20, 20);
        break;
    case AppIcon::searchOff:
        path.addEllipse(QPointF(10, 10), 6, 6);
        path.moveTo(14.5, 14.5);
        path.lineTo(20, 20);
        path.moveTo(3, 3);
        path.lineTo(21, 21);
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
        path.closeSubpath();
        break;
    case AppIcon::refresh:
        // Qt measures arc angles counter-clockwise from three o'clock. From 60 degrees a sweep of
        // 290 ends at 350, which leaves a gap of 70 degrees at the upper right for the arrow head.
        // arcMoveTo has to use the same rectangle and start angle as arcTo, or arcTo first draws a
        // line from the old position to the arc.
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
        // The two curves mirror each other about x = 12, so a change to one needs the mirrored
        // change in the other: 8.5 pairs with 15.5, and 10 with 14.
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
        // Three lines of the same length, 11 units, each starting 2.5 further left than the one
        // above.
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
    case AppIcon::menu:
        path.moveTo(4, 7);
        path.lineTo(20, 7);
        path.moveTo(4, 12);
        path.lineTo(20, 12);
        path.moveTo(4, 17);
        path.lineTo(20, 17);
        break;
    case AppIcon::dashboard:
        // Two columns of tiles, 9 and 5 high on the left and 5 and 9 on the right; both columns
        // end at y = 20 (15 + 5 and 11 + 9).
        path.addRoundedRect(QRectF(4, 4, 7, 9), 1.5, 1.5);
        path.addRoundedRect(QRectF(13, 4, 7, 5), 1.5, 1.5);
        path.addRoundedRect(QRectF(13, 11, 7, 9), 1.5, 1.5);
        path.addRoundedRect(QRectF(4, 15, 7, 5), 1.5, 1.5);
        break;
    case AppIcon::bell:
        path.moveTo(6, 17);
        path.lineTo(6, 11);
        path.cubicTo(6, 7.5, 8.5, 5, 12, 5);
        path.cubicTo(15.5, 5, 18, 7.5, 18, 11);
        path.lineTo(18, 17);
        path.moveTo(4.5, 17);
        path.lineTo(19.5, 17);
        path.moveTo(10, 20);
        path.lineTo(14, 20);
        path.moveTo(12, 3);
        path.lineTo(12, 5);
        break;
    case AppIcon::chat:
        path.moveTo(5, 5);
        path.lineTo(19, 5);
        // Each quadTo rounds a corner by one unit, with the square corner as its control point.
        // The outline ends on the point where it began, (5, 5), so it needs no closeSubpath.
        path.quadTo(20, 5, 20, 6);
        path.lineTo(20, 15);
        path.quadTo(20, 16, 19, 16);
        path.lineTo(9, 16);
        path.lineTo(5, 20);
        path.lineTo(5, 16);
        path.quadTo(4, 16, 4, 15);
        path.lineTo(4, 6);
        path.quadTo(4, 5, 5, 5);
        break;
    case AppIcon::person:
        path.addEllipse(QPointF(12, 8), 4, 4);
        path.moveTo(4.5, 20);
        path.cubicTo(5.5, 15.5, 8.5, 14, 12, 14);
        path.cubicTo(15.5, 14, 18.5, 15.5, 19.5, 20);
        break;
    case AppIcon::groups:
        path.addEllipse(QPointF(12, 8), 3, 3);
        path.moveTo(6.5, 19);
        path.cubicTo(7, 15, 9.5, 13.5, 12, 13.5);
        path.cubicTo(14.5, 13.5, 17, 15, 17.5, 19);
        // The side figures are mirror images about x = 12: a head at 5.5 pairs with one at 18.5,
        // and shoulders from 2 to 6 with shoulders from 22 to 18.
        path.addEllipse(QPointF(5.5, 10), 2, 2);
        path.moveTo(2, 17);
        path.cubicTo(2.5, 14.5, 4, 13.5, 6, 13.8);
        path.addEllipse(QPointF(18.5, 10), 2, 2);
        path.moveTo(22, 17);
        path.cubicTo(21.5, 14.5, 20, 13.5, 18, 13.8);
        break;
    case AppIcon::settings:
        path.addEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // A line of length 8 from the centre straight up; setAngle turns it about its first
            // point and keeps that length. The eight teeth therefore stand 45 degrees apart,
            // beginning at the top.
            QLineF spoke(QPointF(12, 12), QPointF(12, 4));
            spoke.setAngle(90 + i * 45);
            // Moves the inner end out to 0.7 * 8 = 5.6 from the centre, so the first tooth runs
            // from (12, 6.4) to (12, 4). This has to follow setAngle, which would otherwise turn
            // the tooth about its own inner end. The ring of radius 6 covers the inner ends with
            // its stroke.
            spoke.setP1(spoke.pointAt(0.7));
            path.moveTo(spoke.p1());
            path.lineTo(spoke.p2());
        }
        path.addEllipse(QPointF(12, 12), 6, 6);
        break;
    case AppIcon::logout:
        path.moveTo(10, 4);
        path.lineTo(5, 4);
        path.lineTo(5, 20);
        path.lineTo(10, 20);
        path.moveTo(10, 12);
        path.lineTo(20, 12);
        path.moveTo(16, 8);
        path.lineTo(20, 12);
        path.lineTo(16, 16);
        break;
    case AppIcon::expandMore:
        path.moveTo(7, 10);
        path.lineTo(12, 15);
        path.lineTo(17, 10);
        break;
    case AppIcon::chevronForward:
        path.moveTo(10, 7);
        path.lineTo(15, 12);
        path.lineTo(10, 17);
        break;
    case AppIcon::wifiOff:
        // Both arcs lie on circles centred at (12, 16), with radii 10 and 6, and cover the quarter
        // from 45 to 135 degrees. Their tops are at y = 6 and y = 10; moving one rectangle alone
        // would break the common centre.
        path.arcMoveTo(QRectF(2, 6, 20, 20), 45);
        path.arcTo(QRectF(2, 6, 20, 20), 45, 90);
        path.arcMoveTo(QRectF(6, 10, 12, 12), 45);
        path.arcTo(QRectF(6, 10, 12, 12), 45, 90);
        path.addEllipse(QPointF(12, 18.5), 1, 1);
        path.moveTo(4, 4);
        path.lineTo(20, 20);
        break;
    case AppIcon::edit:
        path.moveTo(4, 20);
        path.lineTo(4, 16);
        path.lineTo(15, 5);
        path.lineTo(19, 9);
        path.lineTo(8, 20);
        path.closeSubpath();
        path.moveTo(12.5, 7.5);
        // The band across the pencil is its upper end, (15, 5) to (19, 9), moved 2.5 left and 2.5
        // down, so it meets both long sides.
        path.lineTo(16.5, 11.5);
        break;
    case AppIcon::remove:
        path.moveTo(4, 7);
        path.lineTo(20, 7);
        path.moveTo(9, 7);
        path.lineTo(9, 4);
        path.lineTo(15, 4);
        path.lineTo(15, 7);
        path.moveTo(6, 7);
        path.lineTo(7, 20);
        path.lineTo(17, 20);
        path.lineTo(18, 7);
        path.moveTo(10, 11);
        path.lineTo(10, 16);
        path.moveTo(14, 11);
        path.lineTo(14, 16);
        break;
    case AppIcon::book:
        path.moveTo(5, 4);
        path.lineTo(17, 4);
        path.lineTo(17, 20);
        path.lineTo(7, 20);
        path.quadTo(5, 20, 5, 18);
        path.closeSubpath();
        path.moveTo(5, 17);
        path.quadTo(5, 16, 7, 16);
        path.lineTo(17, 16);
        path.moveTo(9, 8);
        path.lineTo(13, 8);
        break;
    case AppIcon::school:
        path.moveTo(2.5, 9);
        path.lineTo(12, 4.5);
        path.lineTo(21.5, 9);
        path.lineTo(12, 13.5);
        path.closeSubpath();
        path.moveTo(6.5, 11);
        path.lineTo(6.5, 16);
        path.quadTo(12, 20, 17.5, 16);
        path.lineTo(17.5, 11);
        path.moveTo(21.5, 9);
        path.lineTo(21.5, 15);
        break;
    case AppIcon::money:
        path.addRoundedRect(QRectF(3, 6.5, 18, 11), 2, 2);
        path.addEllipse(QPointF(12, 12), 2.5, 2.5);
        path.moveTo(6.5, 10);
        path.lineTo(6.5, 14);
        path.moveTo(17.5, 10);
        path.lineTo(17.5, 14);
        break;
    case AppIcon::analytics:
        path.addRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        path.moveTo(8, 16);
        path.lineTo(8, 12);
        path.moveTo(12, 16);
        path.lineTo(12, 8);
        path.moveTo(16, 16);
        path.lineTo(16, 13);
        break;
    case AppIcon::trendingUp:
        path.moveTo(3, 17);
        path.lineTo(9, 11);
        path.lineTo(13, 15);
        path.lineTo(21, 7);
        path.moveTo(15, 7);
        path.lineTo(21, 7);
        path.lineTo(21, 13);
        break;
    case AppIcon::trendingDown:
        path.moveTo(3, 7);
        path.lineTo(9, 13);
        path.lineTo(13, 9);
        path.lineTo(21, 17);
        path.moveTo(15, 17);
        path.lineTo(21, 17);
        path.lineTo(21, 11);
        break;
    case AppIcon::error:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 7.5);
        path.lineTo(12, 13);
        path.moveTo(12, 16.5);
        path.lineTo(12, 16.6);
        break;
    case AppIcon::priceTag:
        path.moveTo(3.5, 4.5);
        path.lineTo(11, 4.5);
        path.lineTo(20, 13.5);
        path.lineTo(13.5, 20);
        path.lineTo(3.5, 11);
        path.closeSubpath();
        path.addEllipse(QPointF(8, 9), 1.3, 1.3);
        break;
    case AppIcon::bolt:
        path.moveTo(13.5, 3);
        path.lineTo(5.5, 13.5);
        path.lineTo(11.5, 13.5);
        path.lineTo(10.5, 21);
        path.lineTo(18.5, 10.5);
        path.lineTo(12.5, 10.5);
        path.closeSubpath();
        break;
    case AppIcon::clock:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 7);
        path.lineTo(12, 12);
        path.lineTo(15.5, 14);
        break;
    case AppIcon::undo:
        path.moveTo(8.5, 5.5);
        path.lineTo(4.5, 9.5);
        path.lineTo(8.5, 13.5);
        path.moveTo(4.5, 9.5);
        path.lineTo(14, 9.5);
        // The bend turns at (20, 14.75), halfway between the upper line at 9.5 and the lower one
        // at 20, which keeps its two halves symmetrical.
        path.cubicTo(17.5, 9.5, 20, 12, 20, 14.75);
        path.cubicTo(20, 17.5, 17.5, 20, 14, 20);
        path.lineTo(9, 20);
        break;
    case AppIcon::info:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(12, 11);
        path.lineTo(12, 16.5);
        path.moveTo(12, 7.5);
        path.lineTo(12, 7.6);
        break;
    case AppIcon::barcode:
        path.moveTo(3.5, 8);
        path.lineTo(3.5, 4.5);
        path.lineTo(7, 4.5);
        path.moveTo(17, 4.5);
        path.lineTo(20.5, 4.5);
        path.lineTo(20.5, 8);
        path.moveTo(20.5, 16);
        path.lineTo(20.5, 19.5);
        path.lineTo(17, 19.5);
        path.moveTo(7, 19.5);
        path.lineTo(3.5, 19.5);
        path.lineTo(3.5, 16);
        // Uneven gaps of 3, 2 and 3 units between the bars, centred on x = 12 inside the four
        // corner brackets.
        for (const qreal x : { 8.0, 11.0, 13.0, 16.0 }) {
            path.moveTo(x, 8.5);
            path.lineTo(x, 15.5);
        }
        break;
    case AppIcon::arrowForward:
        path.moveTo(5, 12);
        path.lineTo(19, 12);
        path.moveTo(13, 6);
        path.lineTo(19, 12);
        path.lineTo(13, 18);
        break;
    case AppIcon::arrowBack:
        path.moveTo(19, 12);
        path.lineTo(5, 12);
        path.moveTo(11, 6);
        path.lineTo(5, 12);
        path.lineTo(11, 18);
        break;
    case AppIcon::hourglass:
        path.moveTo(6, 3.5);
        path.lineTo(18, 3.5);
        path.moveTo(6, 20.5);
        path.lineTo(18, 20.5);
        // Two strands, mirrored about x = 12, change sides at mid-height and return, crossing each
        // other on the way. A point moved in one strand has to move in the other too: 7.5 pairs
        // with 16.5.
        path.moveTo(7.5, 3.5);
        path.cubicTo(7.5, 8.5, 16.5, 8.5, 16.5, 12);
        path.cubicTo(16.5, 15.5, 7.5, 15.5, 7.5, 20.5);
        path.moveTo(16.5, 3.5);
        path.cubicTo(16.5, 8.5, 7.5, 8.5, 7.5, 12);
        path.cubicTo(7.5, 15.5, 16.5, 15.5, 16.5, 20.5);
        break;
    case AppIcon::business:
        path.addRoundedRect(QRectF(3.5, 7.5, 17, 12.5), 2, 2);
        path.moveTo(9, 7.5);
        path.lineTo(9, 5);
        path.lineTo(15, 5);
        path.lineTo(15, 7.5);
        path.moveTo(3.5, 13);
        path.lineTo(20.5, 13);
        break;
    case AppIcon::shield:
        path.moveTo(12, 3);
        path.lineTo(19.5, 6);
        path.lineTo(19.5, 11.5);
        // The outline runs clockwise, so the left side repeats the right side's control points
        // mirrored and in reverse order.
        path.cubicTo(19.5, 16, 16.5, 19.5, 12, 21);
        path.cubicTo(7.5, 19.5, 4.5, 16, 4.5, 11.5);
        path.lineTo(4.5, 6);
        path.closeSubpath();
        path.moveTo(9, 12);
        path.lineTo(11.2, 14.2);
        path.lineTo(15.2, 9.8);
        break;
    case AppIcon::bug:
        // A corner radius of 4.5 is half the width of 9, which makes both ends full half circles.
        path.addRoundedRect(QRectF(7.5, 8, 9, 12), 4.5, 4.5);
        path.moveTo(9.5, 8.5);
        path.cubicTo(9.5, 5, 14.5, 5, 14.5, 8.5);
        path.moveTo(12, 11);
        path.lineTo(12, 20);
        // Each pair of legs starts on the body's sides, at x = 7.5 and 16.5, and ends 1.5 higher.
        for (const qreal y : { 11.0, 14.5, 18.0 }) {
            path.moveTo(7.5, y);
            path.lineTo(4, y - 1.5);
            path.moveTo(16.5, y);
            path.lineTo(20, y - 1.5);
        }
        break;
    case AppIcon::lightbulb:
        path.moveTo(9.5, 17);
        path.lineTo(9.5, 15);
        path.cubicTo(7, 13.8, 5.5, 11.5, 5.5, 9.5);
        path.cubicTo(5.5, 5.9, 8.4, 3, 12, 3);
        path.cubicTo(15.6, 3, 18.5, 5.9, 18.5, 9.5);
        path.cubicTo(18.5, 11.5, 17, 13.8, 14.5, 15);
        path.lineTo(14.5, 17);
        path.closeSubpath();
        path.moveTo(10, 20.5);
        path.lineTo(14, 20.5);
        break;
    case AppIcon::warning:
        path.moveTo(12, 3.5);
        path.lineTo(21, 19.5);
        path.lineTo(3, 19.5);
        path.closeSubpath();
        path.moveTo(12, 9.5);
        path.lineTo(12, 14);
        path.moveTo(12, 16.8);
        path.lineTo(12, 16.9);
        break;
    case AppIcon::receipt:
        path.moveTo(5.5, 3);
        path.lineTo(18.5, 3);
        path.lineTo(18.5, 21);
        // The lower edge zigzags between y = 21 and y = 19.5 to look like torn paper.
        path.lineTo(16, 19.5);
        path.lineTo(13.5, 21);
        path.lineTo(10.5, 19.5);
        path.lineTo(8, 21);
        path.lineTo(5.5, 19.5);
        path.closeSubpath();
        path.moveTo(8.5, 8);
        path.lineTo(15.5, 8);
        path.moveTo(8.5, 12);
        path.lineTo(15.5, 12);
        break;
    case AppIcon::checkCircle:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(8, 12.3);
        path.lineTo(10.8, 15);
        path.lineTo(16, 9.3);
        break;
    case AppIcon::star:
        // Ten corners, 36 degrees apart, lie in turn on the outer and the inner radius. With y
        // growing downwards, an angle of -90 degrees puts the first corner at the top, (12, 3.6);
        // the second is an inner one at about (14.2, 9.5). The centre sits at 12.6 rather than 12
        // because the lower tips reach only about 7.3 below it, while the top one reaches 9 above.
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 == 0 ? 9.0 : 3.8;
            const double angle = -M_PI / 2 + point * M_PI / 5;
            const QPointF corner(12 + radius * std::cos(angle), 12.6 + radius * std::sin(angle));
            if (point == 0)
                path.moveTo(corner);
            else
                path.lineTo(corner);
        }
        path.closeSubpath();
        break;
    case AppIcon::thumbUp:
        path.addRect(QRectF(3.5, 10, 3.5, 10));
        // The hand starts at (7, 10) and ends at (7, 20), the right edge of the cuff, and that
        // edge closes the shape.
        path.moveTo(7, 10);
        path.lineTo(11, 3.5);
        path.cubicTo(12.5, 3.5, 13.6, 4.6, 13.2, 6.4);
        path.lineTo(12.6, 9.5);
        path.lineTo(18.8, 9.5);
        path.cubicTo(20.3, 9.5, 21.1, 11, 20.6, 12.3);
        path.lineTo(18.4, 18.9);
        path.cubicTo(18.1, 19.7, 17.5, 20, 16.8, 20);
        path.lineTo(7, 20);
        break;
    case AppIcon::eye:
        path.moveTo(2.5, 12);
        // A quadratic curve reaches only halfway to its control point, so the lids peak at y =
        // 7.25 and 16.75 and leave room for the pupil between 9 and 15.
        path.quadTo(12, 2.5, 21.5, 12);
        path.quadTo(12, 21.5, 2.5, 12);
        path.closeSubpath();
        path.addEllipse(QPointF(12, 12), 3, 3);
        break;
    case AppIcon::copy:
        path.addRoundedRect(QRectF(8.5, 8.5, 11.5, 12.5), 2, 2);
        // The rear sheet is left open where the front one covers it. Nothing is filled, so a full
        // rectangle would show through.
        path.moveTo(15.5, 8.5);
        path.lineTo(15.5, 3.5);
        path.lineTo(4, 3.5);
        path.lineTo(4, 16.5);
        path.lineTo(8.5, 16.5);
        break;
    case AppIcon::send:
        path.moveTo(3.5, 4);
        path.lineTo(21, 12);
        path.lineTo(3.5, 20);
        path.lineTo(6, 12);
        path.closeSubpath();
        path.moveTo(6, 12);
        path.lineTo(13, 12);
        break;
    case AppIcon::lowPriority:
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
    case AppIcon::waves:
        for (const qreal y : { 7.0, 12.0, 17.0 }) {
            path.moveTo(3, y);
            // Control points 3 units off the line give a crest and a trough of 2.25. Those on
            // either side of the middle point lie on one straight line with it, so the wave passes
            // through without a kink.
            path.cubicTo(6, y - 3, 9, y - 3, 12, y);
            path.cubicTo(15, y + 3, 18, y + 3, 21, y);
        }
        break;
    case AppIcon::exclamation:
        path.moveTo(12, 4);
        path.lineTo(12, 15);
        path.moveTo(12, 19.5);
        path.lineTo(12, 19.6);
        break;
    case AppIcon::question:
        path.addEllipse(QPointF(12, 12), 9, 9);
        path.moveTo(9.5, 9.5);
        path.cubicTo(9.5, 6.5, 14.5, 6.5, 14.5, 9.5);
        path.cubicTo(14.5, 11.5, 12, 11.5, 12, 14);
        path.moveTo(12, 17);
        path.lineTo(12, 17.1);
        break;
    case AppIcon::phone:
        path.addRoundedRect(QRectF(7, 2.5, 10, 19), 2, 2);
        path.moveTo(11, 18.5);
        path.lineTo(13, 18.5);
        break;
    case AppIcon::lock:
        path.addRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        path.moveTo(8, 11);
        path.lineTo(8, 7.5);
        // The shackle's top lies at 7.5 - 0.75 * 5 = 3.75, since a curve with both control points
        // at one height covers three quarters of the way to them.
        path.cubicTo(8, 2.5, 16, 2.5, 16, 7.5);
        path.lineTo(16, 11);
        path.moveTo(12, 15);
        path.lineTo(12, 17);
        break;
    case AppIcon::personAdd:
        // The same figure as the person icon, moved 2 units left to make room for the plus sign.
        path.addEllipse(QPointF(10, 8), 4, 4);
        path.moveTo(2.5, 20);
        path.cubicTo(3.5, 15.5, 6.5, 14, 10, 14);
        path.cubicTo(13.5, 14, 16.5, 15.5, 17.5, 20);
        path.moveTo(19, 7);
        path.lineTo(19, 13);
        path.moveTo(16, 10);
        path.lineTo(22, 10);
        break;
    }
    // Relies on the painter having no brush: with one set, closed and open shapes alike would be
    // filled.
    p.drawPath(path);
}

// Lets a QIcon draw itself at whatever size is asked for. It keeps its own icon and colour, so it
// does not depend on whoever created it.
class PaintedIconEngine final : public QIconEngine
{
public:
    PaintedIconEngine(AppIcon icon, QColor color)
        : m_icon(icon)
        , m_color(color)
    {
    }

    // Only the disabled mode changes the look; active and selected icons are drawn as normal ones,
    // and the on/off state is ignored.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Scales the colour's own opacity rather than replacing it: an opaque colour drops to
        // 0.38, a half transparent one to 0.19.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        AppIcons::paint(*painter, m_icon, rect, color);
    }

    // Goes through paint() above, so a disabled icon is dimmed here as well.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap has undefined contents, and the strokes cover only part of it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

    // The copy belongs to the caller, as QIconEngine expects.
    QIconEngine *clone() const override { return new PaintedIconEngine(m_icon, m_color); }

private:
    AppIcon m_icon;
    QColor m_color;
};

} // namespace

// Fits the grid into the largest square centred in the rectangle, so the icon is never stretched.
// A rectangle of 48 x 24 at the origin gives a side of 24 and a shift of (12, 0). The painter's
// state is saved and restored, so callers get their own pen, brush, hints and transform back.
void AppIcons::paint(QPainter &painter, AppIcon icon, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(rect.width(), rect.height());
    // The shift comes before the scale because it is measured in the rectangle's units; after
    // scaling it would be multiplied too.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The width is in grid units and grows with the scale: about 1.33 at a side of 16, and 4 at
    // 48.
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    strokeOn24Grid(painter, icon);
    painter.restore();
}

// The QIcon takes ownership of the engine. The colour is fixed at this point, so a change of
// colour needs a new icon.
QIcon AppIcons::icon(AppIcon icon, const QColor &color)
{
    return QIcon(new PaintedIconEngine(icon, color));
}

QPixmap AppIcons::pixmap(AppIcon icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // The size is in logical units: 20 at a ratio of 1.5 allocates 30 x 30 pixels.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    // Must be set before the painter is opened, so that the painter works in logical units and the
    // rectangle below fills the whole image.
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, icon, QRectF(0, 0, size, size), color);
    return pm;
}

QPixmap AppIcons::tinted(const QIcon &icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // The pixmap may come back smaller than asked for, which is why the fill below uses its own
    // rectangle. Painting on it leaves the icon's cached image alone, because QPixmap copies
    // shared data before a change.
    QPixmap pm = icon.pixmap(QSize(size, size), devicePixelRatio);
    // An icon without an image gives a null pixmap, which a painter cannot draw on; the caller
    // gets it back as it is.
    if (pm.isNull())
        return pm;
    QPainter p(&pm);
    // SourceIn replaces the colour but multiplies the opacity by what was there, so the shape and
    // its soft edges survive. A pixel at half opacity filled with an opaque colour stays at half,
    // and transparent pixels stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pm.rect(), color);
    return pm;
}
