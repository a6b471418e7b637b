#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "features/updater/data/models/app_version_model.h"

// Where releases are published.
class UpdateRemoteDataSource
{
public:
    virtual ~UpdateRemoteDataSource() = default;
    // The newest release of the platform, or none; a release that is not well formed fails.
    virtual QCoro::Task<std::optional<AppVersionModel>> getLatestVersion(QString platformKey) = 0;
};
