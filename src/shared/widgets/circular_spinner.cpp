/*
 * Draws a turning arc from an endless animation whose value runs from 0 to 1 every 1.4 seconds.
 * Each new value asks for a repaint, and paintEvent hands the current one to paintArc, which works
 * from its arguments alone. The animation is started in showEvent and stopped in hideEvent, so a
 * hidden spinner asks for no repaints.
 */
#include "shared/widgets/circular_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

CircularSpinner::CircularSpinner(QWidget *parent)
    : QWidget(parent)
    , m_turn(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(1.0);
    m_turn->setDuration(1400);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CircularSpinner::setDiameter(int pixels)
{
    m_diameter = pixels;
    updateGeometry();
    update();
}

void CircularSpinner::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

void CircularSpinner::paintArc(
    QPainter &painter, const QRectF &rect, const QColor &color, qreal strokeWidth, qreal phase)
{
    // Half the pen lies outside the circle, so the circle is smaller by one stroke: a side of 40
    // with a stroke of 4 gives 36.
    const qreal side = qMin(rect.width(), rect.height()) - strokeWidth;
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The arc grows and shrinks while it turns, as platform spinners do.
    const qreal sweep = 150 + 120 * std::sin(phase * 2 * M_PI);
    // One cycle makes two whole turns, while the sweep goes from 150 through 270 (phase 0.25) and
    // 30 (phase 0.75) back to 150. Phase 1 therefore looks like phase 0 and the loop shows no
    // jump.
    const qreal start = 90 - phase * 720;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // drawArc takes sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(circle, int(start * 16), int(-sweep * 16));
    painter.restore();
}

void CircularSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int side = qMin(qMin(width(), height()), m_diameter);
    const QRectF square(
        rect().center().x() - side / 2.0 + 0.5, rect().center().y() - side / 2.0 + 0.5, side, side);
    paintArc(p, square, m_color, m_strokeWidth, m_turn->currentValue().toReal());
}

void CircularSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void CircularSpinner::hideEvent(QHideEvent *event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}
