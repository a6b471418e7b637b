#include "features/updater/domain/use_cases/check_update_use_case.h"

#include "features/updater/domain/entities/version.h"
#include "features/updater/domain/repositories/update_repository.h"

// The version recorded when an installation started does not hide a release: a release reaches
// this point only when it is newer than the running program, so an installed version it does not
// beat is newer than the running one too, and that installation never took effect.
QCoro::Task<Result<std::optional<AppVersionInfo>>> CheckUpdateUseCase::call(QString runningVersion)
{
    QCoro::Task<Result<std::optional<AppVersionInfo>>> checking = m_repository.checkForUpdate();
    Result<std::optional<AppVersionInfo>> latest = co_await std::move(checking);
    if (latest.isFailure() || !latest.value())
        co_return latest;
    if (!Version::parse(latest.value()->version).isNewerThan(Version::parse(runningVersion)))
        co_return Success<std::optional<AppVersionInfo>> { std::nullopt };
    co_return latest;
}
