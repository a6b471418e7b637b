#include "core/providers/role_access.h"

#include <span>

namespace {

struct MenuEntry
{
    const char *key;
    const char *route;
};

// "expenses" has no menu entry of its own: its address leads to the payments screen.
constexpr MenuEntry frontDeskEntries[] = {
    { "dashboard", "/" },
    { "students", "/students" },
    { "quickFeeCollection", "/quick-collection" },
    { "payments", "/payments" },
    { "expenses", "/expenses" },
    { "attendance", "/attendance" },
    { "schedule", "/schedule" },
};

// A teacher's work: the students, the groups and their attendance, and the timetable the
// dashboard's schedule card leads to.
constexpr MenuEntry teachingEntries[] = {
    { "dashboard", "/" },
    { "students", "/students" },
    { "groups", "/groups" },
    { "attendance", "/attendance" },
    { "schedule", "/schedule" },
};

// A teacher sees the students but neither enrols new ones nor sees their money: adding a student,
// the invoice and the account statement stay with the front desk and the managers.
constexpr const char *studentPagesNotForTeachers[]
    = { "/students/add", "/students/smart-invoice", "/students/account-statement" };

constexpr MenuEntry dashboardEntries[] = {
    { "dashboard", "/" },
};

// The menu's help tile is there for every role.
constexpr const char *supportRoute = "/support";

std::span<const MenuEntry> entriesOf(RoleAccess::Reach reach)
{
    switch (reach) {
    case RoleAccess::Reach::frontDesk:
        return frontDeskEntries;
    case RoleAccess::Reach::teaching:
        return teachingEntries;
    case RoleAccess::Reach::everything:
    case RoleAccess::Reach::dashboardOnly:
        break;
    }
    return dashboardEntries;
}

bool isAtOrBelow(const QString &path, const QString &route)
{
    return path == route || (route != u"/" && path.startsWith(route + u'/'));
}

} // namespace

RoleAccess::Reach RoleAccess::reachOf(const QString &role)
{
    // The platform's administrator, the centre's administrator and owner, and the managers the
    // team section names.
    if (role == u"owner" || role == u"manager" || role == u"center_admin" || role == u"super_admin")
        return Reach::everything;
    // The assistants the staff users page makes and the front-desk roles of the team section.
    if (role == staffRole || role == u"reception" || role == u"accountant" || role == u"coordinator")
        return Reach::frontDesk;
    if (role == u"teacher")
        return Reach::teaching;
    return Reach::dashboardOnly;
}

bool RoleAccess::mayUseMenuKey(const QString &role, const QString &key)
{
    const Reach reach = reachOf(role);
    if (reach == Reach::everything)
        return true;
    for (const MenuEntry &entry : entriesOf(reach)) {
        if (key == QLatin1String(entry.key))
            return true;
    }
    return false;
}

bool RoleAccess::mayOpen(const QString &role, const QString &path)
{
    const Reach reach = reachOf(role);
    if (reach == Reach::everything)
        return true;
    if (isAtOrBelow(path, QLatin1String(supportRoute)))
        return true;
    if (reach == Reach::teaching) {
        for (const char *page : studentPagesNotForTeachers) {
            if (isAtOrBelow(path, QLatin1String(page)))
                return false;
        }
    }
    for (const MenuEntry &entry : entriesOf(reach)) {
        if (isAtOrBelow(path, QLatin1String(entry.route)))
            return true;
    }
    return false;
}

bool RoleAccess::isManager(const QString &role)
{
    return reachOf(role) == Reach::everything;
}
