#include "app/program.h"

#include <QFont>

#include "app/app_startup.h"
#include "app/kestrova_application.h"
#include "core/fonts/app_fonts.h"
#include "core/fonts/font_config_warm_up.h"
#include "core/widgets/desktop_file_picker.h"
#include "platform/async.h"
#include "platform/file_picker.h"

int Program::run(int &argc, char **argv, const std::function<void(AppStartup &)> &started)
{
    FontConfigWarmUp fontConfig;
    KestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    fontConfig.finish();
    AppFonts::registerInterfaceFonts();
    QApplication::setFont(QFont(AppFonts::cairo, 11));
    FilePicker::setInstance(std::make_shared<DesktopFilePicker>());

    AppStartup startup;
    // The network, the timers and the database stop while the application object exists; what
    // the process's statics still hold afterwards has nothing left to do.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &startup, &AppStartup::shutdown);
    Async::start(startup.run());
    if (started)
        started(startup);
    return app.exec();
}
