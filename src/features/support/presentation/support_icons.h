#pragma once

#include <QColor>
#include <QPixmap>

// The icons only the support pages draw, in the line style of the shared icons.
enum class SupportIcon
{
    headset,
    send,
    lowPriority,
    waves,
    exclamation,
    question,
};

namespace SupportIcons {

QPixmap pixmap(SupportIcon icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace SupportIcons
