/*
 * Builds the sign-in, sign-up and centre status screens without a parent and returns each as a
 * plain QWidget, after one shared helper has tied its navigation requests to the router.
 */
#include "features/auth/presentation/auth_screens.h"

#include "core/routing/app_router.h"
#include "features/auth/presentation/frozen_center_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/pending_approval_screen.h"
#include "features/auth/presentation/rejected_center_screen.h"
#include "features/auth/presentation/signup_screen.h"
#include "features/auth/presentation/terminated_center_screen.h"

namespace {

// A template because QWidget has no `navigationRequested`: the signal has to be found in the
// concrete screen type.
template<typename Screen> QWidget *followingRouter(Screen *screen)
{
    // The screen is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(screen, &Screen::navigationRequested, screen, [screen](const QString &location) {
        // Looked up at each request, since the screen has no parent yet when it is connected. With
        // no router found, the request is dropped.
        if (AppRouter *router = AppRouter::of(screen))
            router->go(location);
    });
    return screen;
}

} // namespace

QWidget *AuthScreens::login(AuthBloc &auth, CenterProvider &center)
{
    return followingRouter(new LoginScreen(auth, center));
}

QWidget *AuthScreens::signup(AuthBloc &auth)
{
    return followingRouter(new SignupScreen(auth));
}

QWidget *AuthScreens::pendingApproval(CenterProvider &center)
{
    return followingRouter(new PendingApprovalScreen(center));
}

QWidget *AuthScreens::centerFrozen(AuthBloc &auth, CenterProvider &center)
{
    return followingRouter(new FrozenCenterScreen(auth, center));
}

QWidget *AuthScreens::centerRejected(AuthBloc &auth, CenterProvider &center)
{
    return followingRouter(new RejectedCenterScreen(auth, center));
}

QWidget *AuthScreens::centerTerminated(AuthBloc &auth)
{
    return followingRouter(new TerminatedCenterScreen(auth));
}
