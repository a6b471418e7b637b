/*
 * Verifies a downloaded release, then installs it, and reports the step that stopped it, or
 * nothing on success. The outer coroutine wraps install() so that each of its early exits leads to
 * the same clean-up of the file. The object and its repository must outlive the returned task,
 * since both are used after suspensions.
 */
#include "features/updater/domain/use_cases/apply_update_use_case.h"

#include "features/updater/domain/repositories/update_repository.h"

QCoro::Task<std::optional<ApplyUpdateUseCase::Stopped>> ApplyUpdateUseCase::call(
    AppVersionInfo release, QString filePath)
{
    // The path is copied here, not moved, because it is needed again for discarding the file.
    QCoro::Task<std::optional<Stopped>> installing = install(std::move(release), filePath);
    std::optional<Stopped> stopped = co_await std::move(installing);
    // A refused file is never used again: the next try downloads the release anew.
    if (stopped)
        m_repository.discardDownload(filePath);
    co_return stopped;
}

QCoro::Task<std::optional<ApplyUpdateUseCase::Stopped>> ApplyUpdateUseCase::install(
    AppVersionInfo release, QString filePath)
{
    QCoro::Task<Result<bool>> verifying
        = m_repository.verifyChecksum(filePath, release.checksum, release.fileSize);
    const Result<bool> verified = co_await std::move(verifying);
    if (verified.isFailure()) {
        const Failure &failure = verified.failure();
        co_return Stopped { UpdateFailureStep::verify,
            Failure(verifyFailedPrefix + failure.message(), failure.exception(), failure.stackTrace()) };
    }
    // A false value means the check ran and the file differs, unlike the failure above, where the
    // check itself could not be completed.
    if (!verified.value())
        co_return Stopped { UpdateFailureStep::mismatch, Failure(mismatchMessage) };
    // Reached only with a verified file; this is the last use of both arguments, so they can be
    // moved.
    QCoro::Task<Result<>> applying = m_repository.applyUpdate(std::move(release), std::move(filePath));
    const Result<> applied = co_await std::move(applying);
    if (applied.isFailure())
        co_return Stopped { UpdateFailureStep::install, applied.failure() };
    co_return std::nullopt;
}
