/*
 * Binds the router to live state. The router gets two closures that read the sign-in and the
 * centre afresh at each call, while change signals and auth events merely tell it to refresh, so
 * no second copy of that state is kept here. The closures hold references into the scope, which
 * must therefore outlive the router's use of them.
 */
#include "app/app_routing.h"

#include "app/app_scope.h"
#include "app/app_screens.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/supabase/auth_client.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/bloc/auth_bloc.h"

void AppRouting::connect(AppRouter &router, AppScope &scope)
{
    AppScreens::registerAll(router, scope);
    CenterProvider &center = scope.centerProvider();
    AuthBloc &signIn = scope.authBloc();
    router.setSignInSource([&signIn] {
        return SignInSnapshot { SupabaseClientManager::currentUser().has_value(),
            signIn.state().status == AuthStatus::loading, signIn.isAccountSettingUp() };
    });
    // A sign-in's end lets the new account's pages show.
    QObject::connect(&signIn, &AuthBloc::stateChanged, &router, &AppRouter::refresh);
    router.setCenterSource([&center] {
        return CenterSnapshot { center.isInitialized(), center.centerId().value_or(QString()),
            center.approvalStatus(), center.role() };
    });
    QObject::connect(&center, &CenterProvider::changed, &router, &AppRouter::refresh);
    // Without the backend no sign-in event ever comes.
    if (SupabaseClientManager::isInitialized()) {
        // Two events change whether a user is signed in; others, such as a token refresh, cause no
        // refresh.
        SupabaseClientManager::auth().onAuthStateChange(&router, [&router](const AuthStateChange &change) {
            if (change.event == AuthChangeEvent::SignedIn || change.event == AuthChangeEvent::SignedOut)
                router.refresh();
        });
    }
}
