#pragma once

#include "features/updater/domain/entities/app_version_info.h"

// The checks a release row passes before anything uses it: its version becomes part of file names
// and its address is downloaded from, so neither is taken on trust.
namespace ReleaseCheck {

// The environment variable naming the one plain-HTTP origin ("http://127.0.0.1:8080") whose
// releases count as well formed; only an address on this machine is ever accepted from it.
inline constexpr const char *localOriginVariable = "KESTROVA_UPDATE_LOCAL_ORIGIN";

// Exactly 64 hexadecimal digits, in either case.
bool isSha256Digest(const QString &text);
// A version "1.2.3" or "1.2.3+4" and nothing else, an HTTPS address with a host (or one of the
// local origin above), and a checksum
// of exactly 64 hexadecimal digits.
bool isWellFormed(const AppVersionInfo &release);
// Throws UpdateException (invalidRelease) "Invalid release" unless the release is well formed.
void require(const AppVersionInfo &release);
// The same for a download, whose address may also be plain HTTP: the address's scheme is the
// check's to judge (a release reaches a download only through it), and the file is verified
// against the digest before anything uses it.
void requireDownloadable(const AppVersionInfo &release);

} // namespace ReleaseCheck
