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

NavigationGuard::Step NavigationGuard::step(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    const QString path = AppRoutes::pathOf(location);
    if (path != AppRoutes::home && path.endsWith(u'/'))
        return { path.chopped(1), false };

    const bool isPublic = path == AppRoutes::login || path == AppRoutes::signup;
    const bool isStatus = isStatusScreen(path);

    if (!signIn.isSignedIn) {
        if (isPublic || isStatus)
            return {};
        return { AppRoutes::login, false };
    }
    if (isPublic)
        return { AppRoutes::home, false };

    // Until the centre is known, and the account that comes in has this machine to itself,
    // nothing else can be decided, status screens included.
    if (!center.isInitialized || signIn.isAccountSettingUp) {
        if (path == AppRoutes::loading)
            return {};
        return { AppRoutes::loading, false };
    }
    if (path == AppRoutes::loading) {
        if (!center.hasCenter())
            return { AppRoutes::home, false };
        return { statusScreenFor(center.approvalStatus).value_or(AppRoutes::home), false };
    }
    if (center.hasCenter()) {
        if (const auto statusScreen = statusScreenFor(center.approvalStatus)) {
            if (isStatus)
                return {};
            return { statusScreen, false };
        }
        if (center.approvalStatus == u"approved" && isStatus)
            return { AppRoutes::home, false };
    }
    // A role is held at a centre; without one every screen shows only its notice and reads nothing.
    if (!isStatus && center.hasCenter() && !RoleAccess::mayOpen(center.role, path)) {
        // The staff accounts page has no link for anyone else, but its address can be typed; the
        // settings it belongs to are everybody's.
        if (path == AppRoutes::settingsUsers && RoleAccess::mayOpen(center.role, AppRoutes::settings))
            return { AppRoutes::settings, true };
        return { AppRoutes::home, true };
    }
    return {};
}

std::optional<QString> NavigationGuard::redirect(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    return step(location, signIn, center).to;
}

NavigationGuard::Landing NavigationGuard::land(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    Landing landing { location, false };
    for (int count = 0; count < maxRedirects; ++count) {
        const Step next = step(landing.location, signIn, center);
        if (next.to) {
            landing.location = *next.to;
            landing.refusedToRole = landing.refusedToRole || next.refusedToRole;
            continue;
        }
        const auto match = AppRoutes::match(AppRoutes::pathOf(landing.location));
        if (match && !match->route->redirectTo.isEmpty()) {
            landing.location = match->route->redirectTo;
            continue;
        }
        break;
    }
    return landing;
}

QString NavigationGuard::resolve(
    const QString &location, const SignInSnapshot &signIn, const CenterSnapshot &center)
{
    return land(location, signIn, center).location;
}
