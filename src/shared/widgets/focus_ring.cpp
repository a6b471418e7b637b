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
    painter.setPen(QPen(ThemeManager::instance().theme().components.accent, 2));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = qMin<qreal>(12, qMin(width(), height()) / 2.0);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}
