#include "features/updater/data/release_check.h"

#include <QRegularExpression>
#include <QUrl>

#include "core/error/message_exception.h"

namespace {

bool matchesWhole(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

bool isHttpsAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

bool ReleaseCheck::isWellFormed(const AppVersionInfo &release)
{
    return matchesWhole(QStringLiteral("[0-9]+\\.[0-9]+\\.[0-9]+(\\+[0-9]+)?"), release.version)
           && isHttpsAddress(release.downloadUrl)
           && isSha256Digest(release.checksum);
}

bool ReleaseCheck::isSha256Digest(const QString &text)
{
    return matchesWhole(QStringLiteral("[0-9a-fA-F]{64}"), text);
}

void ReleaseCheck::require(const AppVersionInfo &release)
{
    if (!isWellFormed(release))
        throw MessageException(QStringLiteral("Invalid release"));
}
