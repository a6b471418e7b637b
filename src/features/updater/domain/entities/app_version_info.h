#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A release of the desktop program as the backend publishes it: where to download it, the SHA-256
// digest it must have, and what changed.
struct AppVersionInfo
{
    QString id;
    QString version; // "major.minor.patch+build"
    QString platform;
    bool isMandatory = false;
    QString downloadUrl; // the installer or zip archive
    QString checksum; // SHA-256 digest in hexadecimal
    qint64 fileSize = 0; // bytes; 0 when the row does not know
    std::optional<QString> changelogAr;
    std::optional<QString> changelogEn;
    bool isPatch = false;
    QDateTime createdAt;

    bool operator==(const AppVersionInfo &) const = default;
};
