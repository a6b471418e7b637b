#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// The running version text ("1.0.12+16"): the version and, after a "+", the build number. Read
// once per process and then held; the start-up log, the update check and the settings screen's
// update section show it.
class AppVersionResolver final
{
public:
    AppVersionResolver() = delete;

    static inline const QString fallbackVersion = QStringLiteral("1.0.12+16");

    // What the platform says about the program; the reader throws when it cannot tell.
    struct PackageInfo
    {
        QString version;
        QString buildNumber;
    };
    using PackageInfoReader = std::function<PackageInfo()>;

    // Never fails: an unreadable or empty version gives the built-in one.
    static QCoro::Task<QString> resolve();

    // Where the version is read (the build's own values unless a test sets another); forgets the
    // held text. Tests.
    static void setPackageInfoReader(PackageInfoReader reader);
    static void reset();
};
