#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_icons.h"

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

// The rounded cards of the dashboard's lists: a header with an icon and a title, then rows apart
// by thin dividers.
namespace DashboardCard {

// Gives `card` its frame and header; the title label is named `objectName` + "Title". Gives the
// column the rows go into and, through `header`, the header's row for more at its end.
QVBoxLayout *frame(QFrame *card, const QString &objectName, bool isDark, AppIcon icon,
    const QColor &iconColor, const QString &title, QHBoxLayout **header = nullptr);
QFrame *divider(bool isDark);

} // namespace DashboardCard
