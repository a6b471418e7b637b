#pragma once

#include <QString>

#include <variant>

#include "features/updater/domain/entities/app_version_info.h"
#include "features/updater/domain/entities/update_failure_cause.h"
#include "features/updater/domain/entities/update_failure_step.h"

// Nothing to show: no check yet, offline, or no newer release.
struct UpdateInitial
{
    bool operator==(const UpdateInitial &) const = default;
};

struct UpdateChecking
{
    bool operator==(const UpdateChecking &) const = default;
};

struct UpdateAvailable
{
    AppVersionInfo info;

    bool operator==(const UpdateAvailable &) const = default;
};

// `progress` is the share received (0 to 1), or negative while the server does not tell the size.
struct UpdateDownloading
{
    AppVersionInfo info;
    double progress = 0;

    bool operator==(const UpdateDownloading &) const = default;
};

struct UpdateReadyToInstall
{
    AppVersionInfo info;
    QString filePath;

    bool operator==(const UpdateReadyToInstall &) const = default;
};

struct UpdateApplying
{
    bool operator==(const UpdateApplying &) const = default;
};

struct UpdateSuccess
{
    bool operator==(const UpdateSuccess &) const = default;
};

// `message` is the technical detail for the log; the user reads the step and the cause.
struct UpdateFailure
{
    QString message;
    UpdateFailureStep step = UpdateFailureStep::check;
    UpdateFailureCause cause;

    bool operator==(const UpdateFailure &) const = default;
};

// The release installed in an earlier run did not start, and the previous one was put back. The
// screens tell it in the language they show (AppStrings::updateRolledBack).
struct UpdateRollbackDetected
{
    bool operator==(const UpdateRollbackDetected &) const = default;
};

// Every state compares its payload too: a newer release or another error is a new state to show.
using UpdateState = std::variant<UpdateInitial, UpdateChecking, UpdateAvailable, UpdateDownloading,
    UpdateReadyToInstall, UpdateApplying, UpdateSuccess, UpdateFailure, UpdateRollbackDetected>;

// The release a state carries (available, downloading or ready), or nullptr.
inline const AppVersionInfo *releaseOf(const UpdateState &state)
{
    if (const auto *available = std::get_if<UpdateAvailable>(&state))
        return &available->info;
    if (const auto *downloading = std::get_if<UpdateDownloading>(&state))
        return &downloading->info;
    if (const auto *ready = std::get_if<UpdateReadyToInstall>(&state))
        return &ready->info;
    return nullptr;
}
