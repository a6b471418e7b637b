#pragma once

#include <QString>

// Unpacks a release's zip archive into a folder of its own. Every entry is checked before the
// first byte is written: a name that leaves the folder (absolute, a drive, a ".." part), a link
// that could lead out of it and any entry that is neither a file, a folder nor such a link refuse
// the whole archive. A failure while writing (a full disk) removes what was written.
namespace ZipUnpacker {

// Unpacks `zipPath` into `targetFolder`, which must not exist yet. Throws UpdateException when
// the archive cannot be read, holds an unsafe entry or cannot be written; `targetFolder` then
// does not exist.
void unpack(const QString &zipPath, const QString &targetFolder);

} // namespace ZipUnpacker
