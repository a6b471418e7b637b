#pragma once

#include <QString>
#include <QStringList>

// The names inside a zip archive, and whether one may be unpacked: an archive decides where its
// files land, so a name that climbs out of the target folder is refused before anything is written.
namespace ArchiveEntries {

// False for an empty name, an absolute path, a drive ("C:") and a name with a ".." part, with
// either slash.
bool isSafe(const QString &name);

// The entry names of the archive's central directory, in order. Throws UpdateException (notAZip) when
// the file cannot be read or is not a zip archive.
QStringList read(const QString &zipPath);

} // namespace ArchiveEntries
