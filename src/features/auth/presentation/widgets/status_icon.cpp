/*
 * Paints an icon in the middle of a faint disc, both scaled about the widget's centre. The
 * widget's size is fixed in the constructor, so setScale() only repaints and the layout around it
 * stays still.
 */
#include "features/auth/presentation/widgets/status_icon.h"

#include <QPainter>

#include "core/widgets/screen_util.h"
#include "features/auth/presentation/widgets/auth_icons.h"

StatusIcon::StatusIcon(const QString &authIconName, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_iconName(authIconName)
    , m_color(color)
    , m_iconSize(qRound(ScreenUtil::r(64)))
{
    setObjectName(QStringLiteral("statusIcon"));
    // Room for the halo at the pulse's largest scale (1.08).
    const int halo = m_iconSize + qRound(ScreenUtil::r(48));
    // If r() returned its argument unchanged, the halo would be 112 px and the widget 124 px,
    // enough for 112 * 1.08 = 120.96.
    setFixedSize(qCeil(halo * 1.1), qCeil(halo * 1.1));
}

void StatusIcon::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void StatusIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect().center());
    painter.scale(m_scale, m_scale);

    const qreal haloRadius = (m_iconSize + ScreenUtil::r(48)) / 2.0;
    QColor halo = m_color;
    halo.setAlphaF(0.10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(0, 0), haloRadius, haloRadius);

    // The scale is part of the pixel ratio so that the icon is requested for its final size: a
    // ratio of 2 at scale 1.08 asks for 2.16.
    const qreal dpr = devicePixelRatioF() * m_scale;
    const QPixmap icon = AuthIcons::pixmap(m_iconName, m_iconSize, m_color, dpr);
    painter.drawPixmap(QPointF(-m_iconSize / 2.0, -m_iconSize / 2.0), icon);
}
