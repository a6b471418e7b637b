#pragma once

#include <QJsonObject>

#include "features/updater/domain/entities/app_version_info.h"

// A release as a row of the table app_versions.
struct AppVersionModel : AppVersionInfo
{
    // Throws when a required text is missing or not text, a value has the wrong kind, or
    // "file_size" is not a whole number (also as text).
    static AppVersionModel fromJson(const QJsonObject &row);
    QJsonObject toJson() const;
};
