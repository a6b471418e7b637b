/*
 * Builds parentless icon labels and style sheet colour strings from the arguments alone, keeping
 * no state.
 */
#include "features/groups/presentation/groups_management/groups_screen_style.h"

#include <QLabel>

QLabel *GroupsScreenStyle::iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString GroupsScreenStyle::rgba(QColor color, double alpha)
{
    // Replaces the colour's own alpha: opaque red at 0.14 gives "rgba(255, 0, 0, 0.14)".
    color.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}
