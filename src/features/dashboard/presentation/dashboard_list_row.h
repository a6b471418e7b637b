#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "core/theme/app_icons.h"

class QPushButton;
class QWidget;

// What one row of the dashboard's cards shows: an icon in a circle tinted with its accent, a
// title over a smaller grey subtitle and, at the end, a bold text or a chevron. Its labels are
// named after the row: `objectName` + "Title", "Subtitle" and "Trailing".
struct DashboardRowContent
{
    QString objectName;
    AppIcon icon;
    QColor accent;
    QString title;
    QString subtitle;
    // Empty: none.
    QString trailing;
    bool hasChevron = false;
    bool isDark = false;
};

namespace DashboardListRow {

// A row that does not react to the pointer.
QWidget *plain(const DashboardRowContent &content);
// A row the user clicks (or presses with the keyboard) to run `onTap`.
QPushButton *tappable(const DashboardRowContent &content, std::function<void()> onTap);

} // namespace DashboardListRow
