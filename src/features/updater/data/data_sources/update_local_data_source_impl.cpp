#include "features/updater/data/data_sources/update_local_data_source_impl.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include "core/error/message_exception.h"
#include "core/monitoring/app_logger.h"
#include "features/updater/data/archive_entries.h"
#include "features/updater/data/data_sources/file_download.h"
#include "features/updater/data/update_commands.h"
#include "platform/app_paths.h"
#include "platform/console.h"

namespace {

std::optional<QString> trimmedContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// In place of starting a process: says what would have started, and fails.
[[noreturn]] void wouldStart(const ProcessCommand &command)
{
    const QString line = QStringLiteral("ℹ️ [Updater] Would start: ") + command.program + QLatin1Char(' ')
                         + command.arguments.join(QLatin1Char(' '));
    Console::print(line);
    AppLogger::info(line);
    throw MessageException(UpdateLocalDataSourceImpl::unsupportedMessage);
}

bool isInstaller(const QString &filePath)
{
    return filePath.toLower().endsWith(QLatin1String(".exe"));
}

} // namespace

QString UpdateLocalDataSourceImpl::_updatesDir()
{
    return AppPaths::appLocalData() + QStringLiteral("/KestrovaOfflineUpdates");
}

std::unique_ptr<DownloadProgressStream> UpdateLocalDataSourceImpl::downloadFile(QString url, QString targetPath)
{
    return std::make_unique<FileDownload>(QUrl(url), std::move(targetPath));
}

QCoro::Task<QString> UpdateLocalDataSourceImpl::calculateSha256(QString filePath)
{
    QFuture<QString> hashing = QtConcurrent::run([filePath] {
        QFile file(filePath);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    });
    co_return co_await hashing;
}

// Every entry name is checked before anything would be unpacked.
QCoro::Task<> UpdateLocalDataSourceImpl::extractArchive(QString zipPath, QString targetFolder)
{
    for (const QString &name : ArchiveEntries::read(zipPath)) {
        if (!ArchiveEntries::isSafe(name))
            throw MessageException(QStringLiteral("Unsafe path in update archive: ") + name);
    }
    wouldStart(UpdateCommands::extraction(QDir::toNativeSeparators(zipPath), QDir::toNativeSeparators(targetFolder)));
    co_return;
}

// The installed version is recorded only when an installation starts, so nothing is written here.
QCoro::Task<> UpdateLocalDataSourceImpl::launchSwapperScript(QString filePath, QString version)
{
    Q_UNUSED(version)
    const QString file = QDir::toNativeSeparators(filePath);
    wouldStart(isInstaller(filePath)
                   ? UpdateCommands::installer(file)
                   : UpdateCommands::swap(file, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()),
                                          QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
    co_return;
}

std::optional<QString> UpdateLocalDataSourceImpl::readInstalledUpdateVersion()
{
    const std::optional<QString> version = trimmedContent(_updatesDir() + QLatin1Char('/') + installedVersionFile);
    if (!version || version->isEmpty())
        return std::nullopt;
    return version;
}

std::optional<QString> UpdateLocalDataSourceImpl::checkLastUpdateStatus()
{
    return trimmedContent(_updatesDir() + QLatin1Char('/') + statusFile);
}

void UpdateLocalDataSourceImpl::clearUpdateStatusFiles()
{
    QDir folder(_updatesDir());
    if (!folder.exists())
        return;
    for (const QString &name : {statusFile, QStringLiteral("update_error.log"), QStringLiteral("apply_update.ps1"),
                                QStringLiteral("updater_log.txt")}) {
        if (folder.exists(name))
            folder.remove(name);
    }
}
