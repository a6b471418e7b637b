#include "features/auth/presentation/widgets/auth_icons.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

QPixmap AuthIcons::pixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/icons/auth/%1.svg").arg(name));
    if (!renderer.isValid())
        return pm;
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pm.rect(), color);
    painter.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QIcon AuthIcons::icon(const QString &name, const QColor &color)
{
    QIcon icon;
    for (const int size : {16, 18, 20, 24, 32, 48})
        icon.addPixmap(pixmap(name, size, color));
    return icon;
}
