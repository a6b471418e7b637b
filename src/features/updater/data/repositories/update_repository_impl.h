/*
 * Puts the updater's domain interface in front of two data sources, one remote and one local,
 * which each instance owns alone. Work that may wait comes back as a QCoro task, a download as a
 * stream object the caller owns, and the two discard calls run synchronously.
 */
#pragma once

#include <memory>

#include "features/updater/domain/repositories/update_repository.h"

class UpdateLocalDataSource;
class UpdateRemoteDataSource;

// Releases of this build's platform (a build setting) from the backend, installed through the
// local source. Every failure becomes a Failure with the message the user sees.
class UpdateRepositoryImpl final : public UpdateRepository
{
public:
    UpdateRepositoryImpl(
        std::unique_ptr<UpdateRemoteDataSource> remote, std::unique_ptr<UpdateLocalDataSource> local);
    // Defined out of line because both sources are only forward-declared here: unique_ptr needs
    // the complete types to delete them.
    ~UpdateRepositoryImpl() override;

    QCoro::Task<Result<std::optional<AppVersionInfo>>> checkForUpdate() override;
    std::unique_ptr<DownloadProgressStream> downloadUpdate(
        AppVersionInfo release, QString targetPath) override;
    // The coroutines take their parameters by value, so that the arguments still exist after a
    // suspension; a reference could outlive the caller's string.
    QCoro::Task<Result<bool>> verifyChecksum(
        QString filePath, QString expectedDigest, qint64 expectedSize) override;
    QCoro::Task<Result<>> applyUpdate(AppVersionInfo release, QString filePath) override;
    QCoro::Task<std::optional<QString>> getLastInstalledUpdateVersion() override;
    QCoro::Task<bool> checkLastUpdateFailed() override;
    QCoro::Task<> clearLastUpdateStatus() override;
    QCoro::Task<> rememberFailedUpdate() override;
    QCoro::Task<std::optional<QString>> getFailedUpdateVersion() override;
    void discardDownload(const QString &filePath) override;
    void discardDownloads(const QString &folder) override;

private:
    std::unique_ptr<UpdateRemoteDataSource> m_remote;
    std::unique_ptr<UpdateLocalDataSource> m_local;
};
