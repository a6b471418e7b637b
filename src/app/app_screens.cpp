#include "app/app_screens.h"

#include "app/app_scope.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/widgets/startup_loading_screen.h"
#include "features/auth/presentation/auth_screens.h"

namespace {

QWidget *startupLoading(AppScope &scope)
{
    CenterProvider &center = scope.centerProvider();
    return new StartupLoadingScreen({[&center] { return center.isInitialized(); },
                                     [&center](QString reason) { return center.finishFromLocalCache(std::move(reason)); }});
}

} // namespace

const QList<AppScreens::Entry> &AppScreens::all()
{
    static const QList<Entry> entries{
        {AppRoutes::loading, [](AppScope &scope, const RouteRequest &) { return startupLoading(scope); }},
        {AppRoutes::login,
         [](AppScope &scope, const RouteRequest &) {
             return AuthScreens::login(scope.authBloc(), scope.centerProvider());
         }},
        {AppRoutes::signup,
         [](AppScope &scope, const RouteRequest &) { return AuthScreens::signup(scope.authBloc()); }},
        {AppRoutes::pendingApproval,
         [](AppScope &scope, const RouteRequest &) {
             return AuthScreens::pendingApproval(scope.centerProvider());
         }},
        {AppRoutes::centerFrozen,
         [](AppScope &scope, const RouteRequest &) {
             return AuthScreens::centerFrozen(scope.authBloc(), scope.centerProvider());
         }},
        {AppRoutes::centerRejected,
         [](AppScope &scope, const RouteRequest &) {
             return AuthScreens::centerRejected(scope.authBloc(), scope.centerProvider());
         }},
        {AppRoutes::centerTerminated,
         [](AppScope &scope, const RouteRequest &) { return AuthScreens::centerTerminated(scope.authBloc()); }},
    };
    return entries;
}

void AppScreens::registerAll(AppRouter &router, AppScope &scope)
{
    for (const Entry &entry : all()) {
        router.setScreen(entry.path,
                         [&scope, build = entry.build](const RouteRequest &request) { return build(scope, request); });
    }
}
