/*
 * Replaces the program's folder with a new release by renaming whole folders that lie side by
 * side. Staging prepares the new folder, swapping in exchanges it for the current one, and then
 * either confirming or rolling back ends the trial. The state lives in the folder names alone, so
 * it survives restarts between these steps.
 */
#include "features/updater/data/program_folder_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include "features/updater/data/zip_unpacker.h"
#include "features/updater/domain/entities/update_exception.h"

namespace {

// A folder that does not exist counts as removed.
bool removeFolder(const QString &path)
{
    return !QFileInfo::exists(path) || QDir(path).removeRecursively();
}

bool rename(const QString &from, const QString &to)
{
    return QDir().rename(from, to);
}

} // namespace

// Cleaning drops a trailing slash: "/opt/app/" must give "/opt/app.new" beside the folder, not
// "/opt/app/.new" inside it.
ProgramFolderSwap::ProgramFolderSwap(QString programFolder, QString updatesFolder)
    : m_programFolder(QDir::cleanPath(std::move(programFolder)))
    , m_updatesFolder(std::move(updatesFolder))
{
}

// Unpacked beside the final name and renamed only when whole: a staged folder is always complete.
void ProgramFolderSwap::stage(const QString &zipPath) const
{
    const QString partial = m_programFolder + QStringLiteral(".partial");
    removeFolder(partial);
    ZipUnpacker::unpack(zipPath, partial);
    // The final name must be free for the rename, and it is freed only once the new archive is
    // fully unpacked.
    discardStaged();
    if (!rename(partial, stagedFolder())) {
        removeFolder(partial);
        throw UpdateException(UpdateFailureReason::programFolderLocked,
            QStringLiteral("The update could not be staged beside the program"));
    }
}

bool ProgramFolderSwap::hasStaged() const
{
    return QFileInfo(stagedFolder()).isDir();
}

void ProgramFolderSwap::discardStaged() const
{
    removeFolder(stagedFolder());
}

bool ProgramFolderSwap::swapIn() const
{
    // An existing previous folder belongs to a swap not yet confirmed; it holds the only way back
    // and must not be displaced.
    if (!hasStaged() || QFileInfo::exists(previousFolder()))
        return false;
    if (!rename(m_programFolder, previousFolder()))
        return false;
    if (rename(stagedFolder(), m_programFolder))
        return true;
    // The second rename failed, so the first is undone and the program is found at its usual path
    // again.
    rename(previousFolder(), m_programFolder);
    return false;
}

bool ProgramFolderSwap::isOnTrial() const
{
    return QFileInfo(previousFolder()).isDir();
}

// Renamed first, so that a watcher sees the confirmation at once and never a half-removed folder.
void ProgramFolderSwap::confirm() const
{
    const QString done = m_programFolder + QStringLiteral(".done");
    removeFolder(done);
    if (rename(previousFolder(), done))
        removeFolder(done);
}

void ProgramFolderSwap::rollBack() const
{
    if (!isOnTrial())
        return;
    const QString failed = m_programFolder + QStringLiteral(".failed");
    removeFolder(failed);
    // The version that failed is moved aside first to free the name. If that is refused, the
    // previous folder stays where it is and no status is written.
    if (QFileInfo::exists(m_programFolder) && !rename(m_programFolder, failed))
        return;
    rename(previousFolder(), m_programFolder);
    removeFolder(failed);
    QDir().mkpath(m_updatesFolder);
    QFile status(m_updatesFolder + QStringLiteral("/update_status.txt"));
    if (status.open(QIODevice::WriteOnly | QIODevice::Truncate))
        status.write("FAILED");
}
