/*
 * Turns the build configuration's version macros, which must be string literals, into QStrings.
 */
#include "platform/app_version.h"

#include "build_config.h"

QString AppVersion::version()
{
    return QStringLiteral(KESTROVA_VERSION);
}

QString AppVersion::buildNumber()
{
    return QStringLiteral(KESTROVA_BUILD_NUMBER);
}
