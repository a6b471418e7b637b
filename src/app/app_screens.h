#pragma once

#include <QList>
#include <QString>

#include <functional>

class AppRouter;
class AppScope;
class QWidget;
struct RouteRequest;

// Which screen each route opens, built over the root's shared services. One line per route.
namespace AppScreens {

using Builder = std::function<QWidget *(AppScope &scope, const RouteRequest &request)>;

struct Entry
{
    QString path;
    Builder build;
};

// The screens of the route table's paths; a route without an entry opens a page naming its screen.
const QList<Entry> &all();

// Gives every entry to the router.
void registerAll(AppRouter &router, AppScope &scope);

} // namespace AppScreens
