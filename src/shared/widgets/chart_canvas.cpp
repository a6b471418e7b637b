/*
 * Draws a chart whose axes give the scale and the grid lines, while its labels are painted by hand
 * in the margins. Ranges and labels each lead to layoutPlot, which turns the strips into chart
 * margins and asks for a repaint, so these setters can be called in any order. The repaint runs
 * the overlay and then writes the labels in drawForeground, placing them through toWidget, which
 * follows the current ranges and plot area.
 */
#include "shared/widgets/chart_canvas.h"

#include <algorithm>

#include <QChart>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>

#include "core/fonts/app_fonts.h"

namespace {

// Used for measuring and for painting alike; different fonts would make the measured label widths
// wrong.
QFont labelFont(int pixelSize)
{
    QFont f(AppFonts::cairo);
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace

ChartCanvas::ChartCanvas(QWidget *parent)
    : QChartView(new QChart, parent)
    , m_axisX(new QValueAxis(this))
    , m_axisY(new QValueAxis(this))
    , m_reference(new QLineSeries(this))
{
    setLayoutDirection(Qt::LeftToRight);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent;"));
    setBackgroundBrush(Qt::NoBrush);
    setMouseTracking(true);

    QChart *c = chart();
    c->setLayoutDirection(Qt::LeftToRight);
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setPlotAreaBackgroundVisible(false);
    c->setMargins(QMargins());
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->setBackgroundRoundness(0);
    c->setAnimationOptions(QChart::NoAnimation);

    for (QValueAxis *axis : { m_axisX, m_axisY }) {
        axis->setLabelsVisible(false);
        axis->setLineVisible(false);
        axis->setMinorGridLineVisible(false);
        axis->setTitleVisible(false);
        // Dynamic ticks stand at the anchor plus multiples of the interval: maxY 100 with
        // gridInterval 25 gives grid lines at 0, 25, 50, 75 and 100.
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
    }
    m_axisX->setGridLineVisible(false);
    // The chart has to hold the axes and the series before attachAxis can join them.
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    // Positions are mapped through a series on the two axes; this empty one is always there.
    c->addSeries(m_reference);
    m_reference->attachAxis(m_axisX);
    m_reference->attachAxis(m_axisY);
}

void ChartCanvas::setRanges(double minX, double maxX, double maxY, double gridInterval)
{
    m_axisX->setRange(minX, maxX);
    m_axisX->setTickInterval(1);
    m_axisY->setRange(0, maxY);
    m_axisY->setTickInterval(gridInterval);
    layoutPlot();
}

void ChartCanvas::setGridColor(const QColor &color)
{
    m_axisY->setGridLinePen(QPen(color, 1));
}

void ChartCanvas::setLeftLabels(const Strip &strip, const QList<Label> &labels)
{
    m_leftStrip = strip;
    m_leftLabels = labels;
    layoutPlot();
}

void ChartCanvas::setBottomLabels(const Strip &strip, const QList<Label> &labels)
{
    m_bottomStrip = strip;
    m_bottomLabels = labels;
    layoutPlot();
}

QPointF ChartCanvas::toWidget(double x, double y) const
{
    return mapFromScene(chart()->mapToPosition(QPointF(x, y), m_reference));
}

QRectF ChartCanvas::bottomLabelRect(const Label &label) const
{
    const QFontMetrics fm(labelFont(m_bottomStrip.fontSize));
    const qreal w = fm.horizontalAdvance(label.text) + 4;
    // On a canvas 300 wide, a text 36 wide gives w = 40; a point at x 290 would start the label at
    // 270, so it moves to 260. The inner max keeps the upper bound from falling below 0, which
    // std::clamp does not allow, when the label is wider than the canvas.
    const qreal left = std::clamp(toWidget(label.at, 0).x() - w / 2, 0.0, std::max(0.0, width() - w));
    return QRectF(
        left, chart()->plotArea().bottom() + m_bottomStrip.gap, w, m_bottomStrip.size - m_bottomStrip.gap);
}

// The plot leaves the label strips free; a little room stays above and to the right so the dots
// and the top grid line are not cut, and a label standing at the right end of the plot keeps room
// to sit centred under its point.
void ChartCanvas::layoutPlot()
{
    const QFontMetrics fm(labelFont(m_bottomStrip.fontSize));
    int right = 8;
    for (const Label &label : std::as_const(m_bottomLabels)) {
        // Half the label, rounded up: a text 41 wide asks for (41 + 4 + 1) / 2 = 23 instead of 8.
        if (label.at >= m_axisX->max())
            right = std::max(right, (fm.horizontalAdvance(label.text) + 4 + 1) / 2);
    }
    chart()->setMargins(QMargins(m_leftStrip.size, 6, right, m_bottomStrip.size));
    viewport()->update();
}

void ChartCanvas::drawForeground(QPainter *painter, const QRectF &)
{
    painter->save();
    // The painter comes in scene coordinates; without its transform it draws in the widget
    // coordinates that toWidget gives.
    painter->resetTransform();
    // The overlay shares this painter's state, so a transform or clip it leaves behind would also
    // apply to the labels.
    if (m_overlay)
        m_overlay(*painter);

    painter->setFont(labelFont(m_leftStrip.fontSize));
    painter->setPen(m_leftStrip.color);
    const int lineHeight = QFontMetrics(painter->font()).height();
    for (const Label &label : std::as_const(m_leftLabels)) {
        const QPointF at = toWidget(m_axisX->min(), label.at);
        // Each row is centred on its value and ends 6 before the strip's right edge; AlignAbsolute
        // keeps it on that side for right-to-left text too.
        painter->drawText(QRectF(0, at.y() - lineHeight / 2.0, m_leftStrip.size - 6, lineHeight),
            Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, label.text);
    }
    painter->setFont(labelFont(m_bottomStrip.fontSize));
    painter->setPen(m_bottomStrip.color);
    for (const Label &label : std::as_const(m_bottomLabels))
        painter->drawText(bottomLabelRect(label), Qt::AlignHCenter | Qt::AlignTop, label.text);
    painter->restore();
}
