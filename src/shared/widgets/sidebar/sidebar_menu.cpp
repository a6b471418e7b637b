/*
 * Holds the menu as one fixed list of entries and section headers and answers questions about it:
 * what a role sees, which entry a location marks, what an entry is called and how an unread count
 * reads. The role filter walks the list in order, so a header covers the entries that follow it up
 * to the next header. The functions keep no state besides the two constant tables, which are built
 * on first use.
 */
#include "shared/widgets/sidebar/sidebar_menu.h"

#include <QHash>

#include <utility>

#include "core/l10n/app_strings.h"
#include "core/providers/role_access.h"

namespace {

struct TitlePair
{
    QString arabic;
    QString english;
};

const QHash<QString, TitlePair> &titles()
{
    static const QHash<QString, TitlePair> table {
        { "students", { "الطلاب", "Students" } },
        { "quickFeeCollection", { "التحصيل السريع", "Quick Collection" } },
        { "payments", { "المدفوعات والمصروفات", "Payments & Expenses" } },
        { "attendance", { "الحضور", "Attendance" } },
        { "subjects", { "المواد", "Subjects" } },
        { "groups", { "المجموعات", "Groups" } },
        { "library", { "المكتبة", "Library" } },
        { "inventory", { "المبيعات والمخزن", "Inventory & Sales" } },
        { "search", { "بحث...", "Search..." } },
        { "notifications", { "الإشعارات", "Notifications" } },
        { "teachers", { "المعلمين", "Teachers" } },
    };
    return table;
}

SidebarNode item(QString key, QString icon, QString route)
{
    return SidebarMenuItem { std::move(key), std::move(icon), std::move(route) };
}

SidebarNode header(QString english, QString arabic)
{
    return SidebarSectionHeader { std::move(english), std::move(arabic) };
}

} // namespace

QString SidebarMenuItem::getTitle(const AppStrings &strings) const
{
    // Five titles come from the shared string table and the others from the local one, so a new
    // key needs a title in one of them, or its raw key is returned.
    if (key == u"dashboard")
        return strings.dashboard();
    if (key == u"schedule")
        return strings.schedule();
    if (key == u"reports")
        return strings.reports();
    if (key == u"settings")
        return strings.settings();
    if (key == u"rooms")
        return strings.rooms();
    const auto found = titles().constFind(key);
    if (found == titles().constEnd())
        return key;
    return strings.isArabic() ? found->arabic : found->english;
}

QString SidebarSectionHeader::getTitle(const AppStrings &strings) const
{
    return strings.isArabic() ? titleAr : title;
}

const QList<SidebarNode> &app_sidebar::sidebarNodes()
{
    static const QList<SidebarNode> nodes {
        item("dashboard", "dashboard", "/"),
        header("Front Desk", "مكتب الاستقبال"),
        item("students", "school", "/students"),
        item("quickFeeCollection", "bolt", "/quick-collection"),
        item("payments", "payments", "/payments"),
        item("attendance", "how_to_reg", "/attendance"),
        header("Academic Management", "الإدارة الأكاديمية"),
        item("subjects", "menu_book", "/subjects"),
        item("groups", "groups", "/groups"),
        item("schedule", "calendar_month", "/schedule"),
        header("Resources & Analytics", "الموارد والتحليلات"),
        item("library", "auto_stories", "/library"),
        item("inventory", "inventory", "/inventory"),
        item("reports", "bar_chart", "/reports"),
        header("System", "النظام"),
        item("search", "search", "/search"),
        item("notifications", "notifications", "/notifications"),
        item("settings", "settings", "/settings"),
    };
    return nodes;
}

QList<SidebarNode> app_sidebar::filteredNodes(const QString &role)
{
    QList<SidebarNode> shown;
    // A header waits here until an entry below it passes the filter. A role allowed only dashboard
    // and groups gets dashboard, "Academic Management", groups: "Front Desk" is overwritten by the
    // next header unused. The pointer stays valid because the list is static.
    const SidebarSectionHeader *pendingHeader = nullptr;
    for (const SidebarNode &node : sidebarNodes()) {
        if (const auto *section = std::get_if<SidebarSectionHeader>(&node)) {
            pendingHeader = section;
            continue;
        }
        const auto &entry = std::get<SidebarMenuItem>(node);
        if (!RoleAccess::mayUseMenuKey(role, entry.key))
            continue;
        if (pendingHeader) {
            shown.append(*pendingHeader);
            pendingHeader = nullptr;
        }
        shown.append(entry);
    }
    return shown;
}

bool app_sidebar::isActive(const QString &route, const QString &location)
{
    // The added slash keeps siblings apart: "/students/5" lies under "/students", "/students-old"
    // does not. For "/" the prefix becomes "//", so ordinary paths below the root do not match.
    // The location is compared as passed, so one with a query right after the route, such as
    // "/students?x=1", does not match.
    return location == route || location.startsWith(route + u'/');
}

QString app_sidebar::badgeText(int unreadCount)
{
    // A negative count is treated like zero.
    if (unreadCount <= 0)
        return {};
    return unreadCount < 10 ? QString::number(unreadCount) : QStringLiteral("9+");
}

QString app_sidebar::unreadName(const QString &title, int unreadCount)
{
    if (unreadCount <= 0)
        return title;
    const AppStrings strings = AppStrings::of();
    return title + strings.pick(u"، ", u", ") + QString::number(unreadCount)
        + strings.pick(u" غير مقروءة", u" unread");
}
