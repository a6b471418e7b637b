#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/error/result.h"
#include "features/updater/domain/entities/app_version_info.h"
#include "features/updater/domain/entities/download_progress_stream.h"

// Releases of the program: the newest one published, its download, its verification and its
// installation, and the marks an installation leaves behind. Failures come back as values.
class UpdateRepository
{
public:
    virtual ~UpdateRepository() = default;

    // The newest well-formed release of this build's platform, or none.
    virtual QCoro::Task<Result<std::optional<AppVersionInfo>>> checkForUpdate() = 0;
    // Errors travel in the stream.
    virtual std::unique_ptr<DownloadProgressStream> downloadUpdate(AppVersionInfo release, QString targetPath)
        = 0;
    // Whether the file is the one expected: its digest equals `expectedDigest` (in any case) and,
    // when `expectedSize` is above 0, its size too.
    virtual QCoro::Task<Result<bool>> verifyChecksum(
        QString filePath, QString expectedDigest, qint64 expectedSize)
        = 0;
    // Installs a verified download.
    virtual QCoro::Task<Result<>> applyUpdate(AppVersionInfo release, QString filePath) = 0;
    // None on any error.
    virtual QCoro::Task<std::optional<QString>> getLastInstalledUpdateVersion() = 0;
    // False on any error.
    virtual QCoro::Task<bool> checkLastUpdateFailed() = 0;
    // Errors are swallowed.
    virtual QCoro::Task<> clearLastUpdateStatus() = 0;
    // The release whose installation was last started failed here; errors are swallowed.
    virtual QCoro::Task<> rememberFailedUpdate() = 0;
    // The version that failed to start on this machine; none on any error.
    virtual QCoro::Task<std::optional<QString>> getFailedUpdateVersion() = 0;
    // Deletes a downloaded release once it is installed or refused; errors are swallowed.
    virtual void discardDownload(const QString &filePath) = 0;
    // Deletes every release left downloaded in `folder`; errors are swallowed.
    virtual void discardDownloads(const QString &folder) = 0;
};
