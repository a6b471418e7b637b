#pragma once

#include <QString>

#include "core/theme/app_icons.h"
#include "core/theme/tone_colors.h"

class QLabel;
class QVBoxLayout;
class QWidget;

// The fee desk's small shared looks: icons as labels, tinted pills, and its titled section cards.
namespace QuickDeskStyle {

QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context);
// A rounded pill in the tone's tint with its deep text.
QString pillStyle(const ToneColors &tone);
// A card of the theme named `name` with `heading` on top; gives the column to fill below it.
QVBoxLayout *section(QWidget *&card, const QString &name, const QString &heading);

} // namespace QuickDeskStyle
