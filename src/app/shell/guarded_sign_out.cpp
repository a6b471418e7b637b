#include "app/shell/guarded_sign_out.h"

#include <QPointer>

#include "app/app_scope.h"
#include "app/shell/sign_out_dialog.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/sync/sync_service.h"
#include "features/auth/bloc/auth_bloc.h"
#include "platform/async.h"

void GuardedSignOut::ask(QWidget *parent, AppScope &scope, AppRouter &router)
{
    // A count that failed is shown as unknown, never as nothing to lose.
    const UnsyncedChanges unsynced = scope.syncService().unsyncedChanges();
    const std::optional<int> shown
        = unsynced.isCountKnown ? std::optional<int>(unsynced.total()) : std::nullopt;
    QPointer<AppRouter> liveRouter(&router);
    SignOutDialog::ask(parent, shown, [&scope, liveRouter, unsynced](SignOutChoice choice) {
        if (!liveRouter)
            return;
        switch (choice) {
        case SignOutChoice::cancel:
            break;
        case SignOutChoice::syncFirst:
            Async::start(scope.syncService().syncAll());
            break;
        case SignOutChoice::signOut:
            scope.consentToSignOut(unsynced);
            scope.authBloc().add(AuthLogoutRequested {});
            // The sign-out goes on by itself; the user does not wait for it.
            liveRouter->go(AppRoutes::login);
            break;
        }
    });
}
