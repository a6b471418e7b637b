#include "shared/widgets/focus_ring.h"

#include <QPainter>

#include "core/theme/theme_manager.h"

FocusRing::FocusRing(QWidget *control)
    : QWidget(control)
{
    setObjectName(QStringLiteral("keyFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::showOverControl()
{
    setGeometry(parentWidget()->rect());
    raise();
    show();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const auto &components = ThemeManager::instance().theme().components;
    const qreal radius = qMin<qreal>(12, qMin(width(), height()) / 2.0);
    painter.setPen(QPen(components.accent, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    // A line of the surface's colour inside the accent one: a control filled with the accent
    // (every primary button) would otherwise hide its ring.
    painter.setPen(QPen(components.surface, 1.5));
    const qreal inner = qMax<qreal>(0, radius - 2);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.75, 2.75, -2.75, -2.75), inner, inner);
}
