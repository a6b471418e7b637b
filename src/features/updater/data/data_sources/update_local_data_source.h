#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "features/updater/domain/entities/download_progress_stream.h"

// The updater's work on this machine: downloading, hashing, unpacking and starting an installation,
// and the state files in the updater's folder.
class UpdateLocalDataSource
{
public:
    virtual ~UpdateLocalDataSource() = default;

    virtual std::unique_ptr<DownloadProgressStream> downloadFile(QString url, QString targetPath) = 0;
    // The lower-case hexadecimal SHA-256 digest of the file, read as a stream away from the event
    // loop's thread; an empty text when the file cannot be read.
    virtual QCoro::Task<QString> calculateSha256(QString filePath) = 0;
    virtual QCoro::Task<> extractArchive(QString zipPath, QString targetFolder) = 0;
    // Starts the installation of a verified file and ends the program.
    virtual QCoro::Task<> launchSwapperScript(QString filePath, QString version) = 0;
    // Whether the installation unpacks an archive before the program ends, so that one that does
    // not unpack leaves the program running; otherwise it is unpacked once on trial first.
    virtual bool unpacksBeforeProgramEnds() const = 0;
    // The version whose installation was last started; none when missing or blank.
    virtual std::optional<QString> readInstalledUpdateVersion() = 0;
    // The trimmed status an installation left; none when there is none.
    virtual std::optional<QString> checkLastUpdateStatus() = 0;
    // Deletes the status file and its companions; the installed version stays.
    virtual void clearUpdateStatusFiles() = 0;
    // The version whose installation was last started is the one that failed on this machine.
    virtual void markInstalledVersionFailed() = 0;
    // The version that failed on this machine; none when none did.
    virtual std::optional<QString> readFailedUpdateVersion() = 0;
    // Deletes a downloaded release, or every one left in `folder` ("update_" and the version).
    virtual void discardDownload(QString filePath) = 0;
    virtual void discardDownloads(QString folder) = 0;
    virtual QString updatesFolder() const = 0;
};
