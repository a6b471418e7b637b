#pragma once

#include <QCoroTask>
#include <QString>

#include "core/error/result.h"
#include "features/updater/domain/entities/app_version_info.h"

class UpdateRepository;

// Installs a downloaded release once its file proves to be the one the release names.
class ApplyUpdateUseCase final
{
public:
    explicit ApplyUpdateUseCase(UpdateRepository &repository) : m_repository(repository) {}

    QCoro::Task<Result<>> call(AppVersionInfo release, QString filePath);

    static inline const QString mismatchMessage = QStringLiteral("ملف التحديث غير صالح أو تالف (Checksum mismatch)");
    static inline const QString verifyFailedPrefix = QStringLiteral("فشل التحقق من صحة الملف: ");

private:
    UpdateRepository &m_repository;
};
