#include "core/providers/role_access.h"

#include <QHash>

namespace {

enum class OpenTo {
    // Every signed-in user: the person's own pages.
    everyone,
    // Every role of the centre, a manager or one the table gives permissions.
    centreRoles,
    managers,
    // The roles that hold the page's permission (or its second one).
    permission,
};

struct Page
{
    const char *route;
    // The menu entry that leads to the page; nullptr when none does.
    const char *menuKey;
    OpenTo openTo;
    const char *permission = nullptr;
    const char *otherPermission = nullptr;
};

// The first page whose route the path is at or below decides; the pages below another come first.
// A path no page covers (subjects, library, inventory, search, an unknown address) is the managers'.
constexpr Page pages[] = {
    { "/settings/users", nullptr, OpenTo::managers },
    { "/settings/course-prices", nullptr, OpenTo::managers },
    // Everybody's own sections; the centre's stay with the managers inside the screen.
    { "/settings", "settings", OpenTo::everyone },
    { "/profile", nullptr, OpenTo::everyone },
    { "/support", nullptr, OpenTo::everyone },
    { "/notifications", "notifications", OpenTo::centreRoles },
    { "/messages", nullptr, OpenTo::centreRoles },
    { "/students/add", nullptr, OpenTo::permission, "students.add" },
    // A student's invoice and statement are the student's money.
    { "/students/smart-invoice", nullptr, OpenTo::permission, "payments.view" },
    { "/students/account-statement", nullptr, OpenTo::permission, "payments.view" },
    { "/students", "students", OpenTo::permission, "students.view" },
    // The fee desk takes a payment and shows no figures: taking fees is enough for it.
    { "/quick-collection", "quickFeeCollection", OpenTo::permission, "payments.add" },
    { "/payments", "payments", OpenTo::permission, "payments.view" },
    { "/expenses", "expenses", OpenTo::permission, "payments.view" },
    { "/attendance", "attendance", OpenTo::permission, "attendance.view" },
    { "/groups", "groups", OpenTo::permission, "groups.view" },
    // The groups' timetable; the assistants have it without the groups.
    { "/schedule", "schedule", OpenTo::permission, "groups.view", "schedule.view" },
    { "/reports", "reports", OpenTo::permission, "reports.view" },
    { "/financial-insights", nullptr, OpenTo::permission, "reports.view" },
    { "/teachers", "teachers", OpenTo::permission, "teachers.view" },
    { "/", "dashboard", OpenTo::everyone },
};

// The team's roles as a manager gives them, and the assistants the staff users page makes.
const QHash<QString, QStringList> &grants()
{
    static const QHash<QString, QStringList> table {
        { QStringLiteral("manager"),
            { "students.view", "students.add", "students.edit", "students.delete", "teachers.view",
                "teachers.add", "teachers.edit", "groups.view", "groups.manage", "attendance.view",
                "attendance.take", "payments.view", "payments.add", "reports.view", "settings.view" } },
        { QStringLiteral("accountant"),
            { "students.view", "payments.view", "payments.add", "reports.view" } },
        { QStringLiteral("coordinator"),
            { "students.view", "groups.view", "attendance.view", "attendance.take", "payments.add" } },
        { QStringLiteral("reception"),
            { "students.view", "students.add", "students.edit", "groups.view", "attendance.view",
                "attendance.take" } },
        { QStringLiteral("teacher"),
            { "students.view", "groups.view", "attendance.view", "attendance.take" } },
        { RoleAccess::staffRole,
            { "students.view", "students.add", "students.edit", "payments.view", "payments.add",
                "attendance.view", "attendance.take", "schedule.view" } },
    };
    return table;
}

bool isAtOrBelow(const QString &path, const QString &route)
{
    if (route == u"/")
        return path == route;
    return path == route || path.startsWith(route + u'/');
}

const Page *pageAt(const QString &path)
{
    for (const Page &page : pages) {
        if (isAtOrBelow(path, QLatin1String(page.route)))
            return &page;
    }
    return nullptr;
}

bool isCentreRole(const QString &role)
{
    return RoleAccess::isManager(role) || grants().contains(role);
}

// The first of the page's permissions the role holds, or nullptr.
const char *heldPermission(const QString &role, const Page &page)
{
    for (const char *permission : { page.permission, page.otherPermission }) {
        if (permission && RoleAccess::holds(role, QLatin1String(permission)))
            return permission;
    }
    return nullptr;
}

bool opens(const QString &role, const Page &page)
{
    switch (page.openTo) {
    case OpenTo::everyone:
        return true;
    case OpenTo::centreRoles:
        return isCentreRole(role);
    case OpenTo::managers:
        return RoleAccess::isManager(role);
    case OpenTo::permission:
        break;
    }
    return heldPermission(role, page) != nullptr;
}

} // namespace

bool RoleAccess::isManager(const QString &role)
{
    // The platform's administrator, the centre's administrator and owner, and the managers the
    // team section names.
    return role == u"owner" || role == u"manager" || role == u"center_admin" || role == u"super_admin";
}

QStringList RoleAccess::permissionsOf(const QString &role)
{
    return grants().value(role);
}

bool RoleAccess::holds(const QString &role, const QString &permission)
{
    return isManager(role) || grants().value(role).contains(permission);
}

QString RoleAccess::areaOf(const QString &permission)
{
    return permission.section(QLatin1Char('.'), 0, 0);
}

QStringList RoleAccess::areasOf(const QString &role)
{
    QStringList areas;
    for (const QString &permission : permissionsOf(isManager(role) ? QStringLiteral("manager") : role)) {
        const QString area = areaOf(permission);
        if (!areas.contains(area))
            areas.append(area);
    }
    return areas;
}

QString RoleAccess::areaOfPage(const QString &role, const QString &path)
{
    const Page *page = pageAt(path);
    if (!page || page->openTo != OpenTo::permission)
        return {};
    const char *permission = heldPermission(role, *page);
    return permission ? areaOf(QLatin1String(permission)) : QString();
}

bool RoleAccess::mayOpen(const QString &role, const QString &path)
{
    if (isManager(role))
        return true;
    const Page *page = pageAt(path);
    return page && opens(role, *page);
}

bool RoleAccess::mayUseMenuKey(const QString &role, const QString &key)
{
    if (isManager(role))
        return true;
    for (const Page &page : pages) {
        if (!page.menuKey || key != QLatin1String(page.menuKey))
            continue;
        // The assistants' menu is the front desk's work and the dashboard.
        if (role == staffRole && page.openTo != OpenTo::permission && key != u"dashboard")
            return false;
        return opens(role, page);
    }
    return false;
}
