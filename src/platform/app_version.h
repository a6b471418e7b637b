#pragma once

#include <QString>

// The program's version as the build set it (the CMake project version and build number).
namespace AppVersion {

QString version();
QString buildNumber();

} // namespace AppVersion
