/*
 * Registers with the router a builder for each path in a fixed list, which turns a route request
 * into a widget with the help of the app scope.
 */
#include "core/routing/app_screens.h"

#include "core/providers/app_scope.h"
#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "core/widgets/startup_loading_screen.h"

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
    };
    return entries;
}

void AppScreens::registerAll(AppRouter &router, AppScope &scope)
{
    for (const Entry &entry : all()) {
        // The scope is captured by reference and must outlive the router's use of this builder;
        // the entry's function is copied in.
        router.setScreen(entry.path,
                         [&scope, build = entry.build](const RouteRequest &request) { return build(scope, request); });
    }
}
