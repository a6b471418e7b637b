/*
 * Turns a document's bytes into a saved PDF and hands it to an opener. sharePdf() filters the name
 * first, so a refused name stops the work before the disk is touched; deliver() then saves and
 * opens. The service sits in one function-local slot, filled on first use.
 */
#include "platform/share_service.h"

#include <QDesktopServices>
#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include "platform/app_paths.h"

namespace {

std::shared_ptr<ShareService> &installed()
{
    static std::shared_ptr<ShareService> service;
    return service;
}

bool openWithDesktop(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

QString ShareService::sharePdf(const QByteArray &bytes, const QString &prefix, const QString &variablePart)
{
    return deliver(bytes, pdfFileName(prefix, variablePart));
}

QString ShareService::pdfFileName(const QString &prefix, const QString &variablePart)
{
    QString kept;
    // Separators and dots are dropped, not replaced: "../12 a-7" becomes "12a-7". The prefix is
    // not filtered, so callers must pass a plain one.
    for (const QChar c : variablePart) {
        if (c.isLetter() || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            kept += c;
    }
    if (kept.isEmpty())
        throw ShareException(QStringLiteral("Invalid document name: \"%1\"").arg(variablePart));
    return prefix + kept + QStringLiteral(".pdf");
}

ShareService &ShareService::instance()
{
    if (!installed())
        installed() = std::make_shared<DesktopShareService>();
    return *installed();
}

void ShareService::setInstance(std::shared_ptr<ShareService> service)
{
    // This gives up the slot's hold on the previous service, so references taken earlier from
    // instance() must not outlive its other owners.
    installed() = std::move(service);
}

DesktopShareService::DesktopShareService(Opener opener)
    : m_opener(opener ? std::move(opener) : Opener(&openWithDesktop))
{
}

QString DesktopShareService::deliver(const QByteArray &bytes, const QString &fileName)
{
    const QDir folder(AppPaths::documents());
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(fileName);
    // Written whole or not at all: a viewer never opens half a document.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ShareException(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
    // When opening fails the exception leaves the saved document in place.
    deliverFile(path);
    return QDir::toNativeSeparators(path);
}

void DesktopShareService::deliverFile(const QString &path)
{
    if (!m_opener(path))
        throw ShareException(QStringLiteral("Could not open %1").arg(path));
}
