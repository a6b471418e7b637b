#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "features/updater/bloc/update_state.h"
#include "features/updater/domain/use_cases/apply_update_use_case.h"
#include "features/updater/domain/use_cases/check_update_use_case.h"
#include "features/updater/domain/use_cases/download_update_use_case.h"
#include "platform/bloc.h"

class NetworkMonitor;

// The program's one updater: looks for a newer release, downloads it in the background with its
// progress, installs it, and reports an installation of an earlier run that failed. Every failure
// ends in UpdateFailure with a log entry; nothing is thrown to the caller.
class UpdateCubit final : public Cubit<UpdateState>
{
    Q_OBJECT
public:
    static inline const QString unsupportedFileType = QStringLiteral("Unsupported update file type");

    // Who asked for a check: a release that failed to start on this machine is offered only when
    // the user asks, never by the program's own look at its start.
    enum class CheckOrigin {
        user,
        start,
    };

    UpdateCubit(
        std::unique_ptr<UpdateRepository> repository, NetworkMonitor &network, QObject *parent = nullptr);
    ~UpdateCubit() override;

    // Nothing while a check or a download runs; offline it goes back to UpdateInitial unasked.
    QCoro::Task<> checkForUpdates(CheckOrigin origin = CheckOrigin::user);
    // Nothing while a download runs; a download of an earlier request is cancelled first.
    void downloadUpdate(const AppVersionInfo &release);
    QCoro::Task<> installUpdate(AppVersionInfo release, QString filePath);
    // Reads the mark an installation of an earlier run left when it failed, and clears it once read.
    QCoro::Task<> checkPreviousUpdateStatus();
    // The program's first look: the downloads an earlier run left go; a failed earlier
    // installation then stays the state until the user checks by hand; else a check for a newer
    // release, which passes over a release that failed to start here.
    QCoro::Task<> checkAtStart();
    // Whether `release` is the version that failed to start on this machine, as the last check or
    // the report of the failure found.
    bool failedHere(const AppVersionInfo &release) const;
    // The running program's version: the built-in one until loadRunningVersion() has read it.
    const QString &runningVersion() const { return m_runningVersion; }
    // Reads the running version; runningVersionChanged tells the listeners when it differs from the one held.
    QCoro::Task<> loadRunningVersion();
    // Cancels a running download.
    void close() override;

    // The folder that downloads are saved in.
    static QString downloadFolder();
    // Where a release is saved: "updates" in the temporary folder, "update_" + version and the
    // extension of the address's last path segment, ".exe" or ".zip" in any case. Throws
    // UpdateException `unsupportedFileType` for any other address.
    static QString downloadTarget(const AppVersionInfo &release);

signals:
    void runningVersionChanged();

private:
    void stopDownload();
    void onDownloadEnded(
        DownloadProgressStream *stream, const AppVersionInfo &release, const QString &target);

    std::unique_ptr<UpdateRepository> m_repository;
    NetworkMonitor &m_network;
    CheckUpdateUseCase m_check;
    DownloadUpdateUseCase m_download;
    ApplyUpdateUseCase m_apply;
    std::unique_ptr<DownloadProgressStream> m_stream;
    QString m_runningVersion;
    std::optional<QString> m_failedVersion;
};
