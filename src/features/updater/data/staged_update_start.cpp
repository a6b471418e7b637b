#include "features/updater/data/staged_update_start.h"

#include <QElapsedTimer>
#include <QThread>

#include "core/monitoring/app_logger.h"
#include "features/updater/data/program_folder_swap.h"
#include "platform/console.h"
#include "platform/process_launcher.h"

namespace {

// Every step here is a release that did not take: the console has it, and so do the system logs
// that the start-up's notice names.
void say(const QString &line)
{
    Console::print(QStringLiteral("[Updater] ") + line);
    AppLogger::warning(QStringLiteral("[Updater] ") + line, QVariant(), ErrorSource::frontend);
}

bool isTrialRun()
{
    if (qgetenv(StagedUpdateStart::trialVariable) != "1")
        return false;
    // The program may install a later release itself; that one's start is watched afresh.
    qunsetenv(StagedUpdateStart::trialVariable);
    return true;
}

// Waits until the new version confirms (true), ends or runs out of time (false).
bool confirmedInTime(const ProgramFolderSwap &swap, ProcessLauncher &launcher, qint64 pid,
    const StagedUpdateStart::Watch &watch)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < watch.timeLimit.count()) {
        if (!swap.isOnTrial())
            return true;
        if (!launcher.isRunning(pid))
            return !swap.isOnTrial();
        QThread::msleep(static_cast<unsigned long>(watch.pollInterval.count()));
    }
    return !swap.isOnTrial();
}

} // namespace

StagedUpdateStart::Outcome StagedUpdateStart::run(const ProgramFolderSwap &swap, ProcessLauncher &launcher,
    const QString &programPath, const QStringList &arguments, Watch watch)
{
    if (isTrialRun())
        return Outcome::carryOnOnTrial;
    if (swap.isOnTrial()) {
        // A new version that never confirmed, and nobody left watching it (the machine went off):
        // the old files go back, and the old version starts in this one's place.
        say(QStringLiteral("the last update never started; going back to the previous version"));
        swap.rollBack();
        return launcher.startDetached(programPath, arguments) ? Outcome::endHere : Outcome::carryOn;
    }
    if (!swap.hasStaged())
        return Outcome::carryOn;
    if (!swap.swapIn()) {
        say(QStringLiteral("the staged update could not be swapped in; it is discarded"));
        swap.discardStaged();
        return Outcome::carryOn;
    }
    const std::optional<qint64> pid
        = launcher.startDetached(programPath, arguments, { { trialVariable, "1" } });
    if (pid && confirmedInTime(swap, launcher, *pid, watch))
        return Outcome::endHere;
    if (pid && launcher.isRunning(*pid))
        launcher.kill(*pid);
    say(QStringLiteral("the new version did not start; going back to the previous version"));
    swap.rollBack();
    return Outcome::carryOn;
}
