#include "core/providers/role_access.h"

#include <array>

namespace {

struct StaffEntry
{
    const char *key;
    const char *route;
};

// The menu entries a staff member works with ("expenses" has no entry of its own: its address
// leads to the payments screen).
constexpr std::array<StaffEntry, 7> staffEntries{{
    {"dashboard", "/"},
    {"students", "/students"},
    {"quickFeeCollection", "/quick-collection"},
    {"payments", "/payments"},
    {"expenses", "/expenses"},
    {"attendance", "/attendance"},
    {"schedule", "/schedule"},
}};

// The menu's help tile is there for every role.
constexpr const char *supportRoute = "/support";

bool isAtOrBelow(const QString &path, const QString &route)
{
    return path == route || (route != u"/" && path.startsWith(route + u'/'));
}

} // namespace

bool RoleAccess::mayUseMenuKey(const QString &role, const QString &key)
{
    if (role != staffRole)
        return true;
    for (const StaffEntry &entry : staffEntries) {
        if (key == QLatin1String(entry.key))
            return true;
    }
    return false;
}

bool RoleAccess::mayOpen(const QString &role, const QString &path)
{
    if (role != staffRole)
        return true;
    if (isAtOrBelow(path, QLatin1String(supportRoute)))
        return true;
    for (const StaffEntry &entry : staffEntries) {
        if (isAtOrBelow(path, QLatin1String(entry.route)))
            return true;
    }
    return false;
}

bool RoleAccess::isManager(const QString &role)
{
    return role == u"manager" || role == u"owner";
}
