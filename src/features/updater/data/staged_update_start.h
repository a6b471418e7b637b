#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class ProcessLauncher;
class ProgramFolderSwap;

// What the program does with a staged release when it starts, before anything else: it swaps the
// release in, starts the new version and watches it until it confirms its first start. A new
// version that ends or hangs before that is stopped and the old files go back, with the
// failed-update status that the start-up reports; the watching process then carries on as the old
// version it still is.
namespace StagedUpdateStart {

// Set in the new version's environment: it is on trial and confirms once it has started.
inline constexpr const char *trialVariable = "KESTROVA_UPDATE_TRIAL";

enum class Outcome {
    carryOn,
    // This process is the new version on trial: it confirms once its window is up.
    carryOnOnTrial,
    // Another process carries on in this one's place.
    endHere,
};

struct Watch
{
    // How long the new version has to confirm its start.
    std::chrono::milliseconds timeLimit { std::chrono::minutes(2) };
    std::chrono::milliseconds pollInterval { 100 };
};

// `programPath` and `arguments` start the program again; both are taken before anything moves.
Outcome run(const ProgramFolderSwap &swap, ProcessLauncher &launcher, const QString &programPath,
    const QStringList &arguments, Watch watch = {});

} // namespace StagedUpdateStart
