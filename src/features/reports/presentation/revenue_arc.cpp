/*
 * Draws a share from 0 to 1 as a green arc over a grey track. The setters store the share and the
 * dark flag and ask for a repaint. paintEvent then draws the whole picture anew from those two
 * fields.
 */
#include "features/reports/presentation/revenue_arc.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

RevenueArc::RevenueArc(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("revenueArc"));
}

void RevenueArc::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void RevenueArc::setDark(bool isDark)
{
    m_isDark = isDark;
    update();
}

// Expected 200 and actual 50 give 0.25; more collected than expected stays at 1. The test on the
// expected sum also keeps the division away from zero.
double RevenueArc::progressOf(double expectedRevenue, double actualRevenue)
{
    return expectedRevenue > 0 ? std::clamp(actualRevenue / expectedRevenue, 0.0, 1.0) : 0.0;
}

void RevenueArc::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    const double radius = width() / 2.0 - 15;
    const QRectF square(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree; the arc
    // runs clockwise from the upper left.
    const int start = int(-startDegrees * 16);
    QPen track(m_isDark ? QColor(0x37, 0x41, 0x51) : QColor(0xE5, 0xE7, 0xEB), strokeWidth, Qt::SolidLine,
        Qt::RoundCap);
    painter.setPen(track);
    painter.drawArc(square, start, int(-sweepDegrees * 16));
    // With nothing collected only the track stays, with no green pen whose round cap could show at
    // the start.
    if (m_progress <= 0)
        return;
    QLinearGradient shade(square.topLeft(), square.bottomRight());
    shade.setColorAt(0, QColor(0x10, 0xB9, 0x81));
    shade.setColorAt(1, QColor(0x05, 0x96, 0x69));
    painter.setPen(QPen(QBrush(shade), strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // At 0.5 the sweep is -2160 sixteenths, 135 degrees clockwise, so the arc ends at three
    // o'clock.
    painter.drawArc(square, start, int(-sweepDegrees * m_progress * 16));
}
