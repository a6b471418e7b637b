/*
 * Hands Qt's own event delivery to AppErrorHooks as a callback and returns whatever that guard
 * returns.
 */
#include "app/kestrova_application.h"

#include "core/error/app_error_hooks.h"

KestrovaApplication::KestrovaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool KestrovaApplication::notify(QObject *receiver, QEvent *event)
{
    return AppErrorHooks::dispatchGuarded([&] { return QApplication::notify(receiver, event); });
}
