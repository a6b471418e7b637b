/*
 * Creates folders and files with owner-only rights and narrows existing ones. Rights are given at
 * creation where possible, so that nothing is open to others even briefly.
 */
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Qt reports the current user's rights as User flags beside the Owner ones; without both,
// restrictFile would find an owner-only file too wide.
constexpr QFileDevice::Permissions ownerFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner | QFileDevice::ExeUser;

} // namespace

bool PrivateFiles::makeFolder(const QString &path, bool narrowExisting)
{
    if (path.isEmpty())
        return false;
    QFileInfo folder(QDir::cleanPath(QDir(path).absolutePath()));
    if (folder.isDir()) {
        if (narrowExisting)
            QFile::setPermissions(folder.filePath(), ownerFolder);
        return true;
    }
    // Walk up to the first folder that exists, then make the rest from the top down.
    QStringList missing;
    QString current = folder.filePath();
    // For /a/b/c where only /a exists, this ends with current at /a and missing holding b, c.
    while (!QFileInfo::exists(current)) {
        const QFileInfo step(current);
        missing.prepend(step.fileName());
        // The root is its own parent; without this the loop would not end.
        if (step.path() == current)
            return false;
        current = step.path();
    }
    if (!QFileInfo(current).isDir())
        return false;
    QDir existing(current);
    for (const QString &name : std::as_const(missing)) {
        // A folder that someone else made in the meantime is accepted.
        if (!existing.mkdir(name, ownerFolder) && !existing.exists(name))
            return false;
        if (!existing.cd(name))
            return false;
    }
    return true;
}

void PrivateFiles::restrictFile(const QString &path)
{
    QFileInfo info(path);
    if (info.isDir())
        return;
    if (info.exists()) {
        if ((info.permissions() & ~ownerFile) != 0)
            QFile::setPermissions(path, ownerFile);
        return;
    }
    QFile file(path);
    // NewOnly fails if the file has appeared since the check, so its content is not truncated.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerFile))
        file.close();
}
