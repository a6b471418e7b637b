/*
 * Sets up the Qt application, launches the startup coroutine and hands control to the event loop.
 */
#include <QFont>

#include "app/app_startup.h"
#include "app/kestrova_application.h"
#include "core/theme/app_fonts.h"
#include "platform/async.h"

int main(int argc, char *argv[])
{
    KestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    // Registered first, so that the QFont below finds its family.
    AppFonts::registerBundledFonts();
    QApplication::setFont(QFont(AppFonts::cairo, 11));

    AppStartup startup;
    Async::start(startup.run());
    return app.exec();
}
