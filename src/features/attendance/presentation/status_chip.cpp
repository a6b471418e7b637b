/*
 * Paints a round, checkable mark and fades it between its unselected and selected looks.
 * setSelected() changes the check state and runs m_fill forwards or backwards; each step asks for
 * a repaint, and paintEvent() blends the rim, fill and icon colours by that one progress value.
 */
#include "features/attendance/presentation/status_chip.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

// Blends each channel linearly, alpha included: from alpha 0.3 to 1.0, t = 0.5 gives 0.65.
QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
        from.greenF() + (to.greenF() - from.greenF()) * t, from.blueF() + (to.blueF() - from.blueF()) * t,
        from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

StatusChip::StatusChip(AppIcon icon, const QColor &color, const QString &name, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(color)
    , m_fill(new QVariantAnimation(this))
{
    setAccessibleName(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_fill->setDuration(200);
    m_fill->setStartValue(0.0);
    m_fill->setEndValue(1.0);
    connect(m_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void StatusChip::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void StatusChip::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    // Set before start(), which begins a backward run at the end value. If a fade is still
    // running, it turns round from its current shade.
    m_fill->setDirection(selected ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_fill->start();
}

void StatusChip::paintEvent(QPaintEvent *)
{
    // At rest the check state decides, not the animation's last value.
    const qreal t = m_fill->state() == QAbstractAnimation::Running ? m_fill->currentValue().toReal()
                                                                   : (isChecked() ? 1.0 : 0.0);
    QColor grey(Qt::gray);
    QColor faintGrey = grey;
    faintGrey.setAlphaF(0.3);
    // The chip's own colour at zero alpha, so the fill fades in without passing through another
    // hue.
    QColor clear = m_color;
    clear.setAlphaF(0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(mix(faintGrey, m_color, t), 1.5));
    painter.setBrush(mix(clear, m_color, t));
    painter.drawEllipse(circle);
    const QRectF icon(circle.center() - QPointF(10, 10), QSizeF(20, 20));
    AppIcons::paint(painter, m_icon, icon, mix(grey, QColor(Qt::white), t));
}
