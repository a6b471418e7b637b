#pragma once

#include <QString>

// The files the program keeps for itself (database, preferences) hold a centre's data: on a shared
// computer no other account may read them. Files are made readable and writable by their owner
// only (0600), folders the program makes usable by their owner only (0700).
namespace PrivateFiles {

// Creates `path` with every missing folder above it, each for its owner only; folders that exist
// keep their rights unless `narrowExisting` (for the program's own folder). False when the folder
// is not there afterwards.
bool makeFolder(const QString &path, bool narrowExisting = false);

// Creates `path` empty for its owner only when it is missing, and narrows an existing file's rights
// to its owner. Whatever cannot be done is left for the caller's own opening of the file to report.
void restrictFile(const QString &path);

} // namespace PrivateFiles
