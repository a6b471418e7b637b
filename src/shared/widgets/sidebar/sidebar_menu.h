#pragma once

#include <QList>
#include <QString>

#include <variant>

class AppStrings;

// An entry of the menu that opens a screen. The key names the entry for its title and for the
// role filter.
struct SidebarMenuItem
{
    QString key;
    // Which picture the entry shows ("dashboard", "school", ...).
    QString icon;
    QString route;

    // The entry's title in the table's language; an unknown key is its own title.
    QString getTitle(const AppStrings &strings) const;
};

struct SidebarSectionHeader
{
    QString title;
    QString titleAr;

    QString getTitle(const AppStrings &strings) const;
};

using SidebarNode = std::variant<SidebarMenuItem, SidebarSectionHeader>;

namespace app_sidebar {

// The whole menu, in order.
const QList<SidebarNode> &sidebarNodes();

// The menu as the role sees it: entries it may not use are left out, and a section header stays
// only while one of its entries does.
QList<SidebarNode> filteredNodes(const QString &role);

// An entry belongs to the location when the location is its route or lies below it, so a
// student's details keep "students" marked; "/" marks the dashboard only at "/" itself.
bool isActive(const QString &route, const QString &location);

// The unread count as the badge shows it: nothing at 0, the count below 10, "9+" from 10 on.
QString badgeText(int unreadCount);
// What a screen reader calls a button titled `title` that carries the unread badge: the title, and
// the whole count after it while there is one ("الإشعارات، 12 غير مقروءة").
QString unreadName(const QString &title, int unreadCount);

inline const QString supportRoute = QStringLiteral("/support");
inline const QString notificationsKey = QStringLiteral("notifications");

} // namespace app_sidebar
