#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/error/result.h"
#include "features/updater/domain/entities/app_version_info.h"

class UpdateRepository;

// Whether a release newer than the running program is published.
class CheckUpdateUseCase final
{
public:
    explicit CheckUpdateUseCase(UpdateRepository &repository)
        : m_repository(repository)
    {
    }

    QCoro::Task<Result<std::optional<AppVersionInfo>>> call(QString runningVersion);

private:
    UpdateRepository &m_repository;
};
