#include "features/updater/domain/use_cases/apply_update_use_case.h"

#include "features/updater/domain/repositories/update_repository.h"

QCoro::Task<Result<>> ApplyUpdateUseCase::call(AppVersionInfo release, QString filePath)
{
    QCoro::Task<Result<bool>> verifying = m_repository.verifyChecksum(filePath, release.checksum, release.fileSize);
    const Result<bool> verified = co_await std::move(verifying);
    if (verified.isFailure()) {
        const Failure &failure = verified.failure();
        co_return Failure(verifyFailedPrefix + failure.message(), failure.exception(),
                          failure.stackTrace());
    }
    if (!verified.value())
        co_return Failure(mismatchMessage);
    QCoro::Task<Result<>> applying = m_repository.applyUpdate(std::move(release), std::move(filePath));
    co_return co_await std::move(applying);
}
