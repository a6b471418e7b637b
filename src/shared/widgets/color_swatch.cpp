/*
 * Paints a fixed-size square with corners rounded by 2 pixels, in the colour given at
 * construction; antialiasing smooths the curve of those corners.
 */
#include "shared/widgets/color_swatch.h"

#include <QPainter>
#include <QPainterPath>

ColorSwatch::ColorSwatch(QColor color, int size, QWidget *parent)
    : QWidget(parent)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 2, 2);
    painter.fillPath(shape, m_color);
}
