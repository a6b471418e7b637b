#pragma once

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/constants/app_config.h"
#include "features/updater/data/data_sources/update_local_data_source_impl.h"
#include "features/updater/data/data_sources/update_remote_data_source_impl.h"
#include "features/updater/data/repositories/update_repository_impl.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_backend_client.h"
#include "support/test_environment.h"

// The real backend client against the fake backend with the table app_versions, the updater's
// repository over the real sources, the test clock and the console captured. The updater's folder
// lies in the test's own temporary folder.
class UpdaterDataTest : public ::testing::Test
{
public:
    static inline const QString goodChecksum = QString(64, QLatin1Char('a'));

    UpdaterDataTest() { fake.table("app_versions"); }

    // A well-formed release row of this build's platform; `changes` replace or add keys.
    static QJsonObject releaseRow(const QString &version, const QJsonObject &changes = {})
    {
        QJsonObject row {
            { "id", "r-" + version },
            { "version", version },
            { "platform", AppConfig::updatePlatformKey() },
            { "is_mandatory", false },
            { "download_url", "https://downloads.example/kestrova-setup.exe" },
            { "checksum", goodChecksum },
            { "file_size", 5242880 },
            { "changelog_ar", "إصلاحات" },
            { "changelog_en", QJsonValue::Null },
            { "is_patch", false },
            { "created_at", "2026-01-10T09:00:00Z" },
        };
        for (auto it = changes.begin(); it != changes.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
    }

    // Writes a file of the updater's folder.
    static void writeUpdaterFile(const QString &name, const QByteArray &content)
    {
        const QString folder = UpdateLocalDataSourceImpl::_updatesDir();
        QDir().mkpath(folder);
        writeFile(folder + "/" + name, content);
    }

    static bool updaterFileExists(const QString &name)
    {
        return QFile::exists(UpdateLocalDataSourceImpl::_updatesDir() + "/" + name);
    }

    // A file in the test's temporary folder.
    static QString writeTempFile(const QString &name, const QByteArray &content)
    {
        const QString path = TestEnvironment::tempPath() + "/" + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return path;
    }

    ScopedTestClock clock;
    FakeBackend fake;
    FakeBackendClient backend { fake };
    ConsoleCapture console;
    UpdateRepositoryImpl repository { std::make_unique<UpdateRemoteDataSourceImpl>(),
        std::make_unique<UpdateLocalDataSourceImpl>() };
};
