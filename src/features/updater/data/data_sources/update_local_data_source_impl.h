#pragma once

#include "features/updater/data/data_sources/update_local_data_source.h"

// The updater's folder "KestrovaOfflineUpdates" in the program's local data folder. This system
// starts no installer and unpacks nothing: those steps name what they would start and fail.
class UpdateLocalDataSourceImpl final : public UpdateLocalDataSource
{
public:
    static inline const QString installedVersionFile = QStringLiteral("installed_version.txt");
    static inline const QString statusFile = QStringLiteral("update_status.txt");
    static inline const QString unsupportedMessage = QStringLiteral("Installing updates is not supported on this system");

    std::unique_ptr<DownloadProgressStream> downloadFile(QString url, QString targetPath) override;
    QCoro::Task<QString> calculateSha256(QString filePath) override;
    QCoro::Task<> extractArchive(QString zipPath, QString targetFolder) override;
    QCoro::Task<> launchSwapperScript(QString filePath, QString version) override;
    std::optional<QString> readInstalledUpdateVersion() override;
    std::optional<QString> checkLastUpdateStatus() override;
    void clearUpdateStatusFiles() override;
    QString updatesFolder() const override { return _updatesDir(); }

    static QString _updatesDir();
};
