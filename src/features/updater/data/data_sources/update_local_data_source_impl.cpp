/*
 * Carries out an update on this machine: it downloads, hashes and unpacks a release, starts its
 * installation and keeps the small text files that record how that went. The method chosen at
 * construction decides the path: with PowerShell a detached command or installer does the
 * replacing, while a staged swap unpacks beside the program first and then only starts the program
 * again. Hashing and the staged unpacking run on other threads and are awaited. Launching records
 * the installed version before the program ends; a later run can turn that record into the failed
 * version by renaming it.
 */
#include "features/updater/data/data_sources/update_local_data_source_impl.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/monitoring/app_logger.h"
#include "features/updater/data/archive_entries.h"
#include "features/updater/data/data_sources/file_download.h"
#include "features/updater/data/program_folder_swap.h"
#include "features/updater/data/update_commands.h"
#include "features/updater/data/zip_unpacker.h"
#include "features/updater/domain/entities/update_exception.h"
#include "platform/app_paths.h"
#include "platform/console.h"
#include "platform/process_launcher.h"
#include "platform/worker_thread.h"

namespace {

// Large reads keep the digest at the speed of the hash itself.
constexpr qint64 digestReadSize = 1 << 20;

// A file that cannot be opened gives no value, while an empty or blank one gives an empty text, so
// a caller that needs real content must test for both.
std::optional<QString> trimmedContent(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Decided by the name alone, in any letter case: "update_1.2.3.EXE" is an installer.
bool isInstaller(const QString &filePath)
{
    return filePath.toLower().endsWith(QLatin1String(".exe"));
}

void announce(const ProcessCommand &command)
{
    // The arguments are joined for reading only; the launcher gets the list itself, so an argument
    // with spaces is not quoted in this line.
    const QString line = QStringLiteral("ℹ️ [Updater] Starting: ") + command.program + QLatin1Char(' ')
        + command.arguments.join(QLatin1Char(' '));
    Console::print(line);
    AppLogger::info(line);
}

// OpenSSL's SHA-256 uses the processor's own instructions where it has them: several times Qt's.
QString sha256Of(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The context is freed on every return below, the failing ones included.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return QString();
    std::vector<char> buffer(digestReadSize);
    qint64 read;
    // The loop ends on 0 at the end of the file and on -1 after an error. A file of 2.5 MiB is
    // typically read as 1, 1 and 0.5 MiB, then 0.
    while ((read = file.read(buffer.data(), qint64(buffer.size()))) > 0) {
        if (EVP_DigestUpdate(context.get(), buffer.data(), size_t(read)) != 1)
            return QString();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A negative count means reading broke off; the digest of the part read so far must not pass
    // for that of the file.
    if (read < 0 || EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return QString();
    // The 32 digest bytes become 64 lower-case hexadecimal digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

// Every entry name is checked before anything is unpacked.
void requireSafeEntries(const QString &zipPath)
{
    for (const QString &name : ArchiveEntries::read(zipPath)) {
        if (!ArchiveEntries::isSafe(name))
            throw UpdateException(
                UpdateFailureReason::unsafeArchive, QStringLiteral("Unsafe path in update archive: ") + name);
    }
}

} // namespace

// The launcher is a borrowed pointer, not owned by the installation. The exit call only asks the
// event loop to end, so code after endProgram() still runs before the program is gone.
UpdateLocalDataSourceImpl::Installation UpdateLocalDataSourceImpl::Installation::ofThisProgram()
{
#ifdef Q_OS_WIN
    const InstallMethod method = InstallMethod::powerShell;
#else
    const InstallMethod method = InstallMethod::stagedSwap;
#endif
    return { method, QCoreApplication::applicationFilePath(), &ProcessLauncher::instance(),
        [] { QCoreApplication::exit(0); } };
}

UpdateLocalDataSourceImpl::UpdateLocalDataSourceImpl()
    : UpdateLocalDataSourceImpl(Installation::ofThisProgram())
{
}

// Method, program path, launcher and ending come in together, so an installation can be run
// against another folder or without ending this process.
UpdateLocalDataSourceImpl::UpdateLocalDataSourceImpl(Installation installation)
    : m_installation(std::move(installation))
{
}

// Only builds the path. The folder may not exist yet, so whoever writes into it creates it first.
QString UpdateLocalDataSourceImpl::_updatesDir()
{
    return AppPaths::appLocalData() + QStringLiteral("/KestrovaOfflineUpdates");
}

std::unique_ptr<DownloadProgressStream> UpdateLocalDataSourceImpl::downloadFile(
    QString url, QString targetPath)
{
    // The address is parsed but not judged here; the repository checks the release before it asks
    // for the download.
    return std::make_unique<FileDownload>(QUrl(url), std::move(targetPath));
}

QCoro::Task<QString> UpdateLocalDataSourceImpl::calculateSha256(QString filePath)
{
    // The worker has its own copy of the path, which stays valid even if this coroutine is
    // destroyed before the hash is ready.
    QFuture<QString> hashing = QtConcurrent::run([filePath] { return sha256Of(filePath); });
    co_return co_await hashing;
}

QCoro::Task<> UpdateLocalDataSourceImpl::extractArchive(QString zipPath, QString targetFolder)
{
    if (m_installation.method == InstallMethod::powerShell) {
        QCoro::Task<> extracting = extractWithPowerShell(std::move(zipPath), std::move(targetFolder));
        co_await std::move(extracting);
        co_return;
    }
    // Files of an earlier unpacking must go first, or ones the new release no longer has would
    // linger among its files.
    QDir(targetFolder).removeRecursively();
    // Held in a variable: g++ 12 destroys a temporary awaited this way twice when it throws.
    QCoro::Task<> unpacking
        = WorkerThread::run([zipPath, targetFolder] { ZipUnpacker::unpack(zipPath, targetFolder); });
    co_await std::move(unpacking);
}

QCoro::Task<> UpdateLocalDataSourceImpl::extractWithPowerShell(QString zipPath, QString targetFolder)
{
    // Checked before the target folder is emptied, so a refused archive leaves the earlier content
    // in place.
    requireSafeEntries(zipPath);
    QDir(targetFolder).removeRecursively();
    QDir().mkpath(targetFolder);
    const ProcessCommand command = UpdateCommands::extraction(
        QDir::toNativeSeparators(zipPath), QDir::toNativeSeparators(targetFolder));
    announce(command);
    QCoro::Task<ProcessOutcome> running = m_installation.launcher->run(command.program, command.arguments);
    const ProcessOutcome outcome = co_await std::move(running);
    // Both conditions are needed, because the exit code of a crashed process means nothing. Both
    // output streams go into the message, as they are the only account of what went wrong.
    if (!outcome.exitedNormally || outcome.exitCode != 0)
        throw UpdateException(UpdateFailureReason::unpackFailed,
            QStringLiteral("PowerShell extraction failed: ") + QString::fromLocal8Bit(outcome.standardError)
                + QStringLiteral("\nOutput: ") + QString::fromLocal8Bit(outcome.standardOutput));
}

// Whatever fails before the program ends leaves it running as it was: nothing is staged then.
QCoro::Task<> UpdateLocalDataSourceImpl::launchSwapperScript(QString filePath, QString version)
{
    const bool staged = m_installation.method == InstallMethod::stagedSwap;
    if (staged) {
        // Refused before staging and before the version is recorded, so this failure leaves no
        // trace on disk.
        if (isInstaller(filePath))
            throw UpdateException(UpdateFailureReason::unsupportedFile, installerRefusedMessage);
        // The swap and the path are copied into the task, which therefore does not reach back into
        // this object from the other thread.
        QCoro::Task<> staging = WorkerThread::run([swap = programSwap(), filePath] { swap.stage(filePath); });
        co_await std::move(staging);
    }
    // Written before the start, since the program ends right after it and the next run must know
    // which version was tried. Failing to write the record does not stop the installation.
    if (QDir().mkpath(_updatesDir())) {
        QFile record(_updatesDir() + QLatin1Char('/') + installedVersionFile);
        if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
            record.write(version.toUtf8());
    }
    try {
        startInstallation(filePath);
    } catch (...) {
        // A release left staged would be swapped in at the next ordinary start, although this
        // attempt was reported as failed.
        if (staged)
            programSwap().discardStaged();
        throw;
    }
    // Reached only when the start succeeded; after an exception the program keeps running.
    m_installation.endProgram();
}

ProgramFolderSwap UpdateLocalDataSourceImpl::programSwap() const
{
    // For the program "/opt/app/kestrel" the folder is "/opt/app", so a release is staged in
    // "/opt/app.new".
    return ProgramFolderSwap(QFileInfo(m_installation.programPath).absolutePath(), _updatesDir());
}

void UpdateLocalDataSourceImpl::startInstallation(const QString &filePath)
{
    ProcessCommand command;
    if (m_installation.method == InstallMethod::stagedSwap) {
        // The program swaps the staged release in when it starts.
        command = { m_installation.programPath, {} };
    } else {
        // The commands get Windows paths with backslashes: "C:/Apps/x" becomes "C:\Apps\x".
        const QString file = QDir::toNativeSeparators(filePath);
        const QString program = QDir::toNativeSeparators(m_installation.programPath);
        command = isInstaller(filePath)
            ? UpdateCommands::installer(file)
            : UpdateCommands::swap(
                file, QDir::toNativeSeparators(QFileInfo(m_installation.programPath).path()), program);
    }
    announce(command);
    // Success means only that the process was started. How the installation itself went is learned
    // on a later run, from the status file.
    if (!m_installation.launcher->startDetached(command.program, command.arguments))
        throw UpdateException(
            UpdateFailureReason::startFailed, QStringLiteral("Could not start ") + command.program);
}

std::optional<QString> UpdateLocalDataSourceImpl::readInstalledUpdateVersion()
{
    const std::optional<QString> version
        = trimmedContent(_updatesDir() + QLatin1Char('/') + installedVersionFile);
    // A blank record names no version and counts as missing.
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
    // The installed and failed version records are left out on purpose: they must outlast the
    // status they belong to.
    for (const QString &name : { statusFile, QStringLiteral("update_error.log"),
             QStringLiteral("apply_update.ps1"), QStringLiteral("updater_log.txt") }) {
        if (folder.exists(name))
            folder.remove(name);
    }
}

void UpdateLocalDataSourceImpl::markInstalledVersionFailed()
{
    const QString folder = _updatesDir() + QLatin1Char('/');
    // With no installed version on record, a failed version noted earlier is kept.
    if (!QFile::exists(folder + installedVersionFile))
        return;
    // QFile::rename does not overwrite, so the older record has to go first. With 1.2.3 installed
    // and 1.2.2 failed, only 1.2.3 remains, as the failed one.
    QFile::remove(folder + failedVersionFile);
    QFile::rename(folder + installedVersionFile, folder + failedVersionFile);
}

std::optional<QString> UpdateLocalDataSourceImpl::readFailedUpdateVersion()
{
    const std::optional<QString> version
        = trimmedContent(_updatesDir() + QLatin1Char('/') + failedVersionFile);
    if (!version || version->isEmpty())
        return std::nullopt;
    return version;
}

void UpdateLocalDataSourceImpl::discardDownload(QString filePath)
{
    QFile::remove(filePath);
}

void UpdateLocalDataSourceImpl::discardDownloads(QString folder)
{
    QDir downloads(folder);
    // Only files directly in the folder that match both the prefix and the ending are deleted:
    // "update_1.2.3.zip" goes, "update_status.txt" stays.
    const QStringList names = downloads.entryList(
        { QStringLiteral("update_*.zip"), QStringLiteral("update_*.exe") }, QDir::Files);
    for (const QString &name : names)
        downloads.remove(name);
}
