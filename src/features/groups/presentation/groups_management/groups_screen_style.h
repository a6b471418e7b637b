#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_icons.h"

class QLabel;
class QWidget;

// Small drawing helpers the parts of the groups screen share.
namespace GroupsScreenStyle {

// A label showing the icon in that colour, sharp on the screen of `context`.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context);
// The colour at that opacity, as a style sheet writes it: "rgba(r, g, b, a)".
QString rgba(QColor color, double alpha);

} // namespace GroupsScreenStyle
