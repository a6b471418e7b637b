#include "core/routing/navigation_guard.h"

#include "core/providers/role_access.h"
#include "core/routing/route_table.h"

namespace {

bool isStatusScreen(const QString &path)
{
    return path == AppRoutes::pendingApproval || path == AppRoutes::centerFrozen
        || path == AppRoutes::centerRejected || path == AppRoutes::centerTerminated;
}

std::optional<QString> statusScreenFor(const QString &approvalStatus)
{
    if (approvalStatus == u"pending")
        return AppRoutes::pendingApproval;
    if (approvalStatus == u"frozen")
        return AppRoutes::centerFrozen;
    if (approvalStatus == u"rejected")
        return AppRoutes::centerRejected;
    if (approvalStatus == u"terminated")
        return AppRoutes::centerTerminated;
    return std::nullopt;
}

// Each step of the guard moves a location closer to a stable one; this is far more than the
// longest chain the table allows and only stops a mistake from spinning.
constexpr int maxRedirects = 10;

} // namespace

std::optional<QString> NavigationGuard::redirect(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    const QString path = AppRoutes::pathOf(location);
    if (path != AppRoutes::home && path.endsWith(u'/'))
        return path.chopped(1);

    const bool isPublic = path == AppRoutes::login || path == AppRoutes::signup;
    const bool isStatus = isStatusScreen(path);

    if (!signIn.isSignedIn) {
        if (isPublic || isStatus)
            return std::nullopt;
        return AppRoutes::login;
    }
    if (isPublic)
        return AppRoutes::home;

    // Until the centre is known nothing else can be decided, status screens included.
    if (!center.isInitialized) {
        if (path == AppRoutes::loading)
            return std::nullopt;
        return AppRoutes::loading;
    }
    if (path == AppRoutes::loading) {
        if (!center.hasCenter())
            return AppRoutes::home;
        return statusScreenFor(center.approvalStatus).value_or(AppRoutes::home);
    }
    if (center.hasCenter()) {
        if (const auto statusScreen = statusScreenFor(center.approvalStatus)) {
            if (isStatus)
                return std::nullopt;
            return statusScreen;
        }
        if (center.approvalStatus == u"approved" && isStatus)
            return AppRoutes::home;
    }
    // A role is held at a centre; without one every screen shows only its notice and reads nothing.
    if (!isStatus && center.hasCenter() && !RoleAccess::mayOpen(center.role, path))
        return AppRoutes::home;
    // The staff accounts page has no link for anyone else, but its address can be typed.
    if (path == AppRoutes::settingsUsers && !RoleAccess::isManager(center.role))
        return AppRoutes::settings;
    return std::nullopt;
}

QString NavigationGuard::resolve(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    QString current = location;
    for (int step = 0; step < maxRedirects; ++step) {
        if (const auto next = redirect(current, signIn, center)) {
            current = *next;
            continue;
        }
        const auto match = AppRoutes::match(AppRoutes::pathOf(current));
        if (match && !match->route->redirectTo.isEmpty()) {
            current = match->route->redirectTo;
            continue;
        }
        break;
    }
    return current;
}
