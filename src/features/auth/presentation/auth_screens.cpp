#include "features/auth/presentation/auth_screens.h"

#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "features/auth/presentation/frozen_center_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/rejected_center_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "features/auth/presentation/terminated_center_screen.h"

void registerAuthScreens(AppRouter &router, AuthBloc &auth, CenterProvider &center)
{
    // The router outlives every page it builds, so its address may sit in their navigation.
    AppRouter *const r = &router;
    const NavigateTo go = [r](const QString &location) { r->go(location); };
    router.setScreen(AppRoutes::login, [&auth, &center, go](const RouteRequest &) {
        return new LoginScreen(auth, center, go);
    });
    router.setScreen(AppRoutes::signup, [&auth, go](const RouteRequest &) { return new SignupScreen(auth, go); });
    router.setScreen(AppRoutes::pendingApproval, [&center, go](const RouteRequest &) {
        return new PendingApprovalScreen(center, go);
    });
    router.setScreen(AppRoutes::centerFrozen, [&auth, &center, go](const RouteRequest &) {
        return new FrozenCenterScreen(auth, center, go);
    });
    router.setScreen(AppRoutes::centerRejected, [&auth, &center, go](const RouteRequest &) {
        return new RejectedCenterScreen(auth, center, go);
    });
    router.setScreen(AppRoutes::centerTerminated, [&auth, go](const RouteRequest &) {
        return new TerminatedCenterScreen(auth, go);
    });
}
