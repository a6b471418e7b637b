#include "app/program.h"

#include <QFont>

#include "app/app_startup.h"
#include "app/kestrova_application.h"
#include "core/fonts/app_fonts.h"
#include "core/fonts/font_config_warm_up.h"
#include "core/widgets/desktop_file_picker.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/program_folder_swap.h"
#include "features/updater/data/staged_update_start.h"
#include "platform/async.h"
#include "platform/file_picker.h"
#include "platform/process_launcher.h"

int Program::run(int &argc, char **argv, const std::function<void(AppStartup &)> &started)
{
    FontConfigWarmUp fontConfig;
    KestrovaApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    // A release staged by the updater is swapped in before anything of the program runs.
    const ProgramFolderSwap updateSwap(
        QCoreApplication::applicationDirPath(), UpdateLocalDataSourceImpl::_updatesDir());
    const StagedUpdateStart::Outcome update = StagedUpdateStart::run(updateSwap, ProcessLauncher::instance(),
        QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    fontConfig.finish();
    if (update == StagedUpdateStart::Outcome::endHere)
        return 0;
    AppFonts::registerInterfaceFonts();
    QApplication::setFont(QFont(AppFonts::cairo, 11));
    FilePicker::setInstance(std::make_shared<DesktopFilePicker>());

    AppStartup startup;
    // The network, the timers and the database stop while the application object exists; what
    // the process's statics still hold afterwards has nothing left to do.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &startup, &AppStartup::shutdown);
    // The new version has started once: the files it replaced can go.
    if (update == StagedUpdateStart::Outcome::carryOnOnTrial)
        QObject::connect(
            &startup, &AppStartup::postFrameStepsFinished, &startup, [updateSwap] { updateSwap.confirm(); });
    Async::start(startup.run());
    if (started)
        started(startup);
    return app.exec();
}
