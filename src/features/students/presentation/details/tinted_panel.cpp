/*
 * Paints the tinted box and shades label texts to suit it; paintEvent and paintText share
 * fillOpacity, so the contrast is worked out against the wash actually drawn.
 */
#include "features/students/presentation/details/tinted_panel.h"

#include <QLabel>
#include <QPainter>

#include "core/theme/contrast.h"

namespace {

constexpr qreal fillOpacity = 0.10;
constexpr qreal borderOpacity = 0.35;

} // namespace

TintedPanel::TintedPanel(const QColor &color, QWidget *parent)
    : QFrame(parent)
    , m_color(color)
{
}

// Repaints the box only; labels already coloured keep their shade until paintText is called for
// them again.
void TintedPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TintedPanel::paintText(QLabel *label, const QColor &color) const
{
    const QColor behind = Contrast::blend(palette().color(QPalette::Window), m_color, fillOpacity);
    QPalette shaded = label->palette();
    shaded.setColor(QPalette::WindowText, Contrast::readableShade(color.isValid() ? color : m_color, behind));
    label->setPalette(shaded);
}

void TintedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(fillOpacity);
    QColor border = m_color;
    border.setAlphaF(borderOpacity);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // The half-pixel inset keeps the one-pixel border whole inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
