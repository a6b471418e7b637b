/*
 * Reads the version and build number through a replaceable reader on the first resolve, joins them
 * into one text and keeps it for later calls.
 */
#include "core/services/app_version_resolver.h"

#include <exception>
#include <optional>

#include "core/monitoring/app_logger.h"
#include "platform/app_version.h"

namespace {

std::optional<QString> &heldVersion()
{
    static std::optional<QString> held;
    return held;
}

AppVersionResolver::PackageInfo readBuildValues()
{
    return { AppVersion::version(), AppVersion::buildNumber() };
}

AppVersionResolver::PackageInfoReader &reader()
{
    static AppVersionResolver::PackageInfoReader read = readBuildValues;
    return read;
}

QString resolveNow()
{
    try {
        const AppVersionResolver::PackageInfo info = reader()();
        const QString version = info.version.trimmed();
        const QString build = info.buildNumber.trimmed();
        // "1.2.0" with build "7" gives "1.2.0+7", and without a build just "1.2.0". An empty
        // version falls through to the fallback without a warning.
        if (!version.isEmpty())
            return build.isEmpty() ? version : version + u'+' + build;
    } catch (const std::exception &error) {
        AppLogger::warning(
            QStringLiteral("⚠️ Package info unavailable — using the built-in app version instead: ")
                + QString::fromUtf8(error.what()),
            {}, ErrorSource::frontend);
    } catch (...) {
        AppLogger::warning(
            QStringLiteral(
                "⚠️ Package info unavailable — using the built-in app version instead: unknown error"),
            {}, ErrorSource::frontend);
    }
    return AppVersionResolver::fallbackVersion;
}

} // namespace

QCoro::Task<QString> AppVersionResolver::resolve()
{
    // A fallback is held like a real version, so a failed read is not tried again until the reader
    // is set or reset.
    if (!heldVersion())
        heldVersion() = resolveNow();
    co_return QString(*heldVersion());
}

void AppVersionResolver::setPackageInfoReader(PackageInfoReader read)
{
    // An empty function would throw when called, so it stands for the build's own values; reset
    // relies on this.
    reader() = read ? std::move(read) : PackageInfoReader(readBuildValues);
    heldVersion().reset();
}

void AppVersionResolver::reset()
{
    setPackageInfoReader(nullptr);
}
