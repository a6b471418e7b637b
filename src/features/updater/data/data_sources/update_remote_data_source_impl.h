#pragma once

#include "features/updater/data/data_sources/update_remote_data_source.h"

// Releases as rows of the backend's table app_versions.
class UpdateRemoteDataSourceImpl final : public UpdateRemoteDataSource
{
public:
    static constexpr qint64 timeLimitMs = 30'000;

    QCoro::Task<std::optional<AppVersionModel>> getLatestVersion(QString platformKey) override;
};
