/*
 * Joins the remote and local data sources into the steps of an update: check, download, verify,
 * apply, and then remember how it ended. Exceptions stop here: the main steps turn them into a
 * failure with a readable prefix, a refused download reports through its stream, and the
 * bookkeeping calls fall back to a neutral answer. Applying does not verify the file, so the
 * caller must have called verifyChecksum and seen true beforehand.
 */
#include "features/updater/data/repositories/update_repository_impl.h"

#include <QFileInfo>
#include <utility>

#include "core/constants/app_config.h"
#include "core/error/app_exceptions.h"
#include "features/updater/data/data_sources/update_local_data_source.h"
#include "features/updater/data/data_sources/update_remote_data_source.h"
#include "features/updater/data/release_check.h"

namespace {

Failure failureOf(const QString &prefix, std::exception_ptr error)
{
    // The text is taken before the error is moved into the failure.
    const QString message = prefix + errorText(error);
    return Failure(message, std::move(error));
}

bool isInstaller(const QString &filePath)
{
    return filePath.toLower().endsWith(QLatin1String(".exe"));
}

// A release that is refused before its download starts.
class RefusedDownload final : public DownloadProgressStream
{
public:
    explicit RefusedDownload(std::exception_ptr error)
        : m_error(std::move(error))
    {
    }
    void listen() override
    {
        // The error is cleared before it is reported, so a second call to listen() reports
        // nothing.
        if (m_error)
            fail(std::exchange(m_error, nullptr));
    }
    // Cancelled before anyone listens, the refusal is never reported.
    void cancel() override { m_error = nullptr; }

private:
    std::exception_ptr m_error;
};

} // namespace

UpdateRepositoryImpl::UpdateRepositoryImpl(
    std::unique_ptr<UpdateRemoteDataSource> remote, std::unique_ptr<UpdateLocalDataSource> local)
    : m_remote(std::move(remote))
    , m_local(std::move(local))
{
}

UpdateRepositoryImpl::~UpdateRepositoryImpl() = default;

QCoro::Task<Result<std::optional<AppVersionInfo>>> UpdateRepositoryImpl::checkForUpdate()
{
    try {
        QCoro::Task<std::optional<AppVersionModel>> asking
            = m_remote->getLatestVersion(AppConfig::updatePlatformKey());
        const std::optional<AppVersionModel> latest = co_await std::move(asking);
        // Only the AppVersionInfo part of the model is copied out; no release at all is a success
        // with an empty value, not a failure.
        co_return Success<std::optional<AppVersionInfo>> { latest ? std::optional<AppVersionInfo>(*latest)
                                                                  : std::nullopt };
    } catch (...) {
        co_return failureOf(QStringLiteral("خطأ أثناء التحقق من التحديثات: "), std::current_exception());
    }
}

std::unique_ptr<DownloadProgressStream> UpdateRepositoryImpl::downloadUpdate(
    AppVersionInfo release, QString targetPath)
{
    try {
        ReleaseCheck::requireDownloadable(release);
    } catch (...) {
        // The refusal travels through the stream like any failed download, so the caller needs no
        // second way of handling errors.
        return std::make_unique<RefusedDownload>(std::current_exception());
    }
    return m_local->downloadFile(release.downloadUrl, std::move(targetPath));
}

// A file that is missing, an expected digest that is no digest, or a size other than the release's
// is never the file expected: an empty digest must not match an empty checksum.
QCoro::Task<Result<bool>> UpdateRepositoryImpl::verifyChecksum(
    QString filePath, QString expectedDigest, qint64 expectedSize)
{
    try {
        const QFileInfo file(filePath);
        // The cheap tests come first and spare hashing a file that cannot match. A size of 0 or
        // less counts as unknown and skips the comparison; with 1000 expected, a file of 999 bytes
        // is refused here.
        if (!file.isFile() || !ReleaseCheck::isSha256Digest(expectedDigest)
            || (expectedSize > 0 && file.size() != expectedSize))
            co_return Success<bool> { false };
        QCoro::Task<QString> hashing = m_local->calculateSha256(filePath);
        const QString digest = co_await std::move(hashing);
        // The computed digest is lower case while the release may give its checksum in upper case.
        // An empty digest means the file could not be read.
        co_return Success<bool> { !digest.isEmpty()
            && digest.compare(expectedDigest, Qt::CaseInsensitive) == 0 };
    } catch (...) {
        co_return failureOf(QStringLiteral("خطأ أثناء التحقق من سلامة الملف: "), std::current_exception());
    }
}

QCoro::Task<Result<>> UpdateRepositoryImpl::applyUpdate(AppVersionInfo release, QString filePath)
{
    try {
        // Stricter than the check before a download: a plain HTTP address passes here only if it
        // belongs to the local origin.
        ReleaseCheck::require(release);
        // The staged release is unpacked while the program runs: a second unpacking would only
        // repeat it. The swap that unpacks after the program has ended is tried first.
        if (!isInstaller(filePath) && !m_local->unpacksBeforeProgramEnds()) {
            // A trial unpacking into "pending": an archive that cannot be unpacked throws here,
            // while the program still runs and before the installation is recorded or started.
            QCoro::Task<> extracting
                = m_local->extractArchive(filePath, m_local->updatesFolder() + QStringLiteral("/pending"));
            co_await std::move(extracting);
        }
        // On success this asks the program to end, so the result below may be among the last
        // things it handles.
        QCoro::Task<> launching = m_local->launchSwapperScript(filePath, release.version);
        co_await std::move(launching);
        co_return Success<void> {};
    } catch (...) {
        co_return failureOf(QStringLiteral("خطأ أثناء تثبيت التحديث: "), std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> UpdateRepositoryImpl::getLastInstalledUpdateVersion()
{
    try {
        co_return m_local->readInstalledUpdateVersion();
    } catch (...) {
        // An error while reading looks the same as no record, so a caller cannot tell them apart.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> UpdateRepositoryImpl::checkLastUpdateFailed()
{
    try {
        // A missing status compares unequal to the text and so counts as not failed; the match is
        // exact, after the trimming done by the data source.
        co_return m_local->checkLastUpdateStatus() == QStringLiteral("FAILED");
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> UpdateRepositoryImpl::clearLastUpdateStatus()
{
    try {
        // Errors are swallowed: status files that could not be deleted must not disturb the
        // caller, though they may then be read again.
        m_local->clearUpdateStatusFiles();
    } catch (...) {
    }
    co_return;
}

QCoro::Task<> UpdateRepositoryImpl::rememberFailedUpdate()
{
    try {
        // Turns the installed record into the failed one, so readInstalledUpdateVersion() finds
        // nothing afterwards.
        m_local->markInstalledVersionFailed();
    } catch (...) {
    }
    co_return;
}

QCoro::Task<std::optional<QString>> UpdateRepositoryImpl::getFailedUpdateVersion()
{
    try {
        co_return m_local->readFailedUpdateVersion();
    } catch (...) {
        // Without a readable record no version counts as failed.
        co_return std::nullopt;
    }
}

void UpdateRepositoryImpl::discardDownload(const QString &filePath)
{
    try {
        // Clearing up is done as far as possible; there is no result through which a failure could
        // be seen.
        m_local->discardDownload(filePath);
    } catch (...) {
    }
}

void UpdateRepositoryImpl::discardDownloads(const QString &folder)
{
    try {
        m_local->discardDownloads(folder);
    } catch (...) {
    }
}
