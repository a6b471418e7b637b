#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/error/result.h"
#include "features/updater/domain/entities/app_version_info.h"
#include "features/updater/domain/entities/update_failure_step.h"

class UpdateRepository;

// Installs a downloaded release once its file proves to be the one the release names.
class ApplyUpdateUseCase final
{
public:
    explicit ApplyUpdateUseCase(UpdateRepository &repository)
        : m_repository(repository)
    {
    }

    // An installation that stopped: the step where it did, and what failed there.
    struct Stopped
    {
        UpdateFailureStep step;
        Failure failure;
    };

    // None once the installation has started (which normally ends the program before it answers).
    // The file goes when the installation stops.
    QCoro::Task<std::optional<Stopped>> call(AppVersionInfo release, QString filePath);

    static inline const QString mismatchMessage
        = QStringLiteral("ملف التحديث غير صالح أو تالف (Checksum mismatch)");
    static inline const QString verifyFailedPrefix = QStringLiteral("فشل التحقق من صحة الملف: ");

private:
    QCoro::Task<std::optional<Stopped>> install(AppVersionInfo release, QString filePath);

    UpdateRepository &m_repository;
};
