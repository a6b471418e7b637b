/*
 * Paints the two custom widgets of the QR page: a card that changes size behind a code that does
 * not, and a ring drawn to a fraction. Both have a fixed size and keep the last value they were
 * given; a setter stores it and asks for a repaint, and paintEvent() draws from the stored value
 * alone.
 */
#include "features/attendance/presentation/universal_qr_widgets.h"

#include <QPainter>
#include <QPainterPath>

#include "core/widgets/screen_util.h"
#include "shared/widgets/qr_view.h"

namespace {

// Room between the code and the card's edge at full scale.
constexpr int cardPadding = 24;

} // namespace

QrPulseCard::QrPulseCard(qreal qrDesignSize, const QColor &finderColor, QWidget *parent)
    : QWidget(parent)
    , m_qr(new QrView(QString(), qrDesignSize, finderColor, this))
{
    setObjectName(QStringLiteral("qrCard"));
    // The widget takes the card's size at full scale: a code 280 wide gives 280 + 2 × 24 = 328.
    const QSize qr = m_qr->size();
    setFixedSize(qr.width() + 2 * cardPadding, qr.height() + 2 * cardPadding);
}

void QrPulseCard::setScale(qreal scale)
{
    // Skips the repaint when the scale has not really moved. qFuzzyCompare is unsuited to values
    // at zero, which a scale near 1 stays clear of.
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    update();
}

void QrPulseCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_qr->move((width() - m_qr->width()) / 2, (height() - m_qr->height()) / 2);
}

void QrPulseCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the painted card shrinks. At 0.95 a 328 wide card is drawn 311.6 wide, 8.2 in from each
    // side, which still leaves 15.8 of white around the code.
    const QSizeF card = QSizeF(size()) * m_scale;
    const QRectF rect(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect, 20, 20);
}

CountdownRing::CountdownRing(int side, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("countdownRing"));
    setFixedSize(side, side);
}

void CountdownRing::setProgress(qreal fraction, const QColor &color)
{
    // Keeps the arc between nothing and one full turn.
    m_fraction = qBound(0.0, fraction, 1.0);
    m_color = color;
    update();
}

void CountdownRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 6;
    // The pen is centred on the line, so half its width, 3, falls outside the ellipse; the inset
    // of 6 keeps that from being cut off at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = m_color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(ring);
    // The arc goes on top of the full track. At a fraction of 0.5 its span is -2880 sixteenths,
    // which is 180 degrees clockwise.
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // From twelve o'clock, clockwise (Qt counts sixteenths of a degree, anticlockwise).
    painter.drawArc(ring, 90 * 16, -int(360 * 16 * m_fraction));
}
