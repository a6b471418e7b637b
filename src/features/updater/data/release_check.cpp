/*
 * Decides whether a release may be used, from its version, checksum and address. Both entry points
 * share the version and checksum test and differ only in whether plain HTTP is accepted in
 * general. The patterns must match the whole text, since a version becomes part of file names.
 */
#include "features/updater/data/release_check.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include "features/updater/domain/entities/update_exception.h"

namespace {

bool matchesWhole(const QString &pattern, const QString &text)
{
    // Anchored at both ends, so "1.2.3/../x" fails although it begins with a valid version.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

// The one plain-HTTP origin a release may come from: set by the tests and for trying the updater
// against a development server, and only ever a server on this machine.
bool isLocalTestOrigin(const QUrl &url)
{
    const QUrl origin(QString::fromUtf8(qgetenv(ReleaseCheck::localOriginVariable)), QUrl::StrictMode);
    // QHostAddress parses numeric addresses only, so the name "localhost" has to be translated
    // before the loopback test.
    const QHostAddress host(
        url.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : url.host());
    return origin.isValid() && url.scheme() == QLatin1String("http") && origin.scheme() == url.scheme()
        && origin.host() == url.host() && origin.port() == url.port() && host.isLoopback();
}

bool isWebAddress(const QString &text, bool httpsOnly)
{
    const QUrl url(text, QUrl::StrictMode);
    const bool scheme = url.scheme() == QLatin1String("https")
        || (!httpsOnly && url.scheme() == QLatin1String("http")) || isLocalTestOrigin(url);
    return url.isValid() && scheme && !url.host().isEmpty();
}

bool hasSafeVersionAndDigest(const AppVersionInfo &release)
{
    // The build number is optional but needs digits: "1.2.3+4" passes, "1.2.3+" and "1.2" do not.
    return matchesWhole(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+(\\+[0-9]+)?"), release.version)
        && ReleaseCheck::isSha256Digest(release.checksum);
}

} // namespace

bool ReleaseCheck::isWellFormed(const AppVersionInfo &release)
{
    return hasSafeVersionAndDigest(release) && isWebAddress(release.downloadUrl, true);
}

bool ReleaseCheck::isSha256Digest(const QString &text)
{
    return matchesWhole(QStringLiteral("[0-9a-fA-F]{64}"), text);
}

void ReleaseCheck::require(const AppVersionInfo &release)
{
    if (!isWellFormed(release))
        throw UpdateException(UpdateFailureReason::invalidRelease, QStringLiteral("Invalid release"));
}

void ReleaseCheck::requireDownloadable(const AppVersionInfo &release)
{
    if (!hasSafeVersionAndDigest(release) || !isWebAddress(release.downloadUrl, false))
        throw UpdateException(UpdateFailureReason::invalidRelease, QStringLiteral("Invalid release"));
}
