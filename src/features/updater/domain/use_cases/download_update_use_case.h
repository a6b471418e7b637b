/*
 * Passes a release and a target path straight to the repository and hands the caller sole
 * ownership of the progress stream that comes back, keeping nothing but a reference to the
 * repository, which must outlive it.
 */
#pragma once

#include <QString>

#include <memory>

#include "features/updater/domain/entities/app_version_info.h"
#include "features/updater/domain/entities/download_progress_stream.h"
#include "features/updater/domain/repositories/update_repository.h"

// Downloads a release to a file; the stream starts when listened to.
class DownloadUpdateUseCase final
{
public:
    explicit DownloadUpdateUseCase(UpdateRepository &repository)
        : m_repository(repository)
    {
    }

    std::unique_ptr<DownloadProgressStream> call(AppVersionInfo release, QString targetPath)
    {
        return m_repository.downloadUpdate(std::move(release), std::move(targetPath));
    }

private:
    UpdateRepository &m_repository;
};
