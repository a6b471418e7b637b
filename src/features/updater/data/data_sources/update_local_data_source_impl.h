#pragma once

#include <functional>

#include "features/updater/data/data_sources/update_local_data_source.h"

class ProcessLauncher;
class ProgramFolderSwap;

// The updater's folder "KestrovaOfflineUpdates" in the program's local data folder, and the
// installation of a verified release: on Windows through PowerShell or the release's installer,
// elsewhere by staging the archive beside the program for its next start.
class UpdateLocalDataSourceImpl final : public UpdateLocalDataSource
{
public:
    static inline const QString installedVersionFile = QStringLiteral("installed_version.txt");
    static inline const QString statusFile = QStringLiteral("update_status.txt");
    static inline const QString failedVersionFile = QStringLiteral("failed_version.txt");
    static inline const QString installerRefusedMessage
        = QStringLiteral("This system installs releases from zip archives only");

    enum class InstallMethod {
        // Expand-Archive and a swap command, or a silent installer.
        powerShell,
        // The archive unpacked beside the program and swapped in at its next start.
        stagedSwap,
    };

    // How a release is installed and what is started afterwards.
    struct Installation
    {
        InstallMethod method;
        // The program started again after an installation; its folder is the one replaced.
        QString programPath;
        ProcessLauncher *launcher;
        // Ends the program once the installation has started.
        std::function<void()> endProgram;

        // This system's method, this program, the system's launcher and a normal quit.
        static Installation ofThisProgram();
    };

    UpdateLocalDataSourceImpl();
    explicit UpdateLocalDataSourceImpl(Installation installation);

    std::unique_ptr<DownloadProgressStream> downloadFile(QString url, QString targetPath) override;
    QCoro::Task<QString> calculateSha256(QString filePath) override;
    QCoro::Task<> extractArchive(QString zipPath, QString targetFolder) override;
    QCoro::Task<> launchSwapperScript(QString filePath, QString version) override;
    bool unpacksBeforeProgramEnds() const override
    {
        return m_installation.method == InstallMethod::stagedSwap;
    }
    std::optional<QString> readInstalledUpdateVersion() override;
    std::optional<QString> checkLastUpdateStatus() override;
    void clearUpdateStatusFiles() override;
    void markInstalledVersionFailed() override;
    std::optional<QString> readFailedUpdateVersion() override;
    void discardDownload(QString filePath) override;
    void discardDownloads(QString folder) override;
    QString updatesFolder() const override { return _updatesDir(); }

    static QString _updatesDir();

private:
    QCoro::Task<> extractWithPowerShell(QString zipPath, QString targetFolder);
    void startInstallation(const QString &filePath);
    // The program's folder and the release staged beside it.
    ProgramFolderSwap programSwap() const;

    Installation m_installation;
};
