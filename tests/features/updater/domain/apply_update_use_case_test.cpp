/*
 * Hands files that must not be installed to the apply step and checks where it stops. Each test
 * makes a temporary file and a release whose checksum and size agree with it, spoils one thing or
 * nothing, and waits for the Stopped value that names the step and the failure. The console, and
 * in one test the updater's folder, then show that the refusal came before any side effect.
 */
#include "features/updater/domain/use_cases/apply_update_use_case.h"

#include <QCryptographicHash>

#include "core/error/app_exceptions.h"
#include "features/updater/data/updater_data_fixture.h"

namespace {

class ApplyUpdateUseCaseTest : public UpdaterDataTest
{
protected:
    // A release whose checksum and size are those of `content`, downloaded to `fileName`.
    std::pair<AppVersionInfo, QString> downloaded(const QString &fileName, const QByteArray &content)
    {
        AppVersionInfo release = AppVersionModel::fromJson(releaseRow("1.0.13+20"));
        release.checksum
            = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
        release.fileSize = content.size();
        return { release, writeTempFile(fileName, content) };
    }

    ApplyUpdateUseCase apply { repository };
};

} // namespace

TEST_F(ApplyUpdateUseCaseTest, AFileThatIsNotTheReleasesStopsBeforeAnythingWouldStart)
{
    auto [release, path] = downloaded("kestrova-1.0.13+20.exe", "installer bytes");
    // Each case departs from the matching release in one way, so a stop can be put down to that
    // check alone. The content is 15 bytes long, so the second case claims 16 for an otherwise
    // right file.
    const struct
    {
        const char *name;
        QString checksum;
        qint64 size;
        QString path;
    } cases[] = {
        { "another digest", QString(64, QLatin1Char('b')), release.fileSize, path },
        { "another size", release.checksum, release.fileSize + 1, path },
        { "no file", release.checksum, release.fileSize, TestEnvironment::tempPath() + "/none.exe" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AppVersionInfo changed = release;
        changed.checksum = c.checksum;
        changed.fileSize = c.size;
        const std::optional<ApplyUpdateUseCase::Stopped> stopped = await(apply.call(changed, c.path));
        // The lines below dereference the result, so an empty one has to end the test here.
        ASSERT_TRUE(stopped);
        EXPECT_EQ(stopped->step, UpdateFailureStep::mismatch);
        EXPECT_EQ(stopped->failure.message(), "ملف التحديث غير صالح أو تالف (Checksum mismatch)");
        EXPECT_EQ(stopped->failure.exception(), nullptr);
    }
    EXPECT_TRUE(console.linesStartingWith("ℹ️ [Updater]").isEmpty());
}

// This system installs zip archives only: a verified installer is refused without starting
// anything, recording an installation or ending the program.
TEST_F(ApplyUpdateUseCaseTest, AVerifiedInstallerIsRefusedHereBeforeAnythingStarts)
{
    // Checksum and size fit the file, which takes it past the mismatch step; the stop is then owed
    // to the kind of file.
    auto [release, path] = downloaded("Kestrova-1.0.13+20.EXE", "installer bytes");

    const std::optional<ApplyUpdateUseCase::Stopped> stopped = await(apply.call(release, path));

    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->step, UpdateFailureStep::install);
    EXPECT_EQ(stopped->failure.message(),
        "خطأ أثناء تثبيت التحديث: Exception: This system installs releases from zip archives only");
    EXPECT_TRUE(console.linesStartingWith("ℹ️ [Updater]").isEmpty());
    EXPECT_FALSE(updaterFileExists("installed_version.txt"));
    EXPECT_FALSE(QDir(UpdateLocalDataSourceImpl::_updatesDir() + "/pending").exists());
}

TEST_F(ApplyUpdateUseCaseTest, AnArchiveThatIsNoZipFailsAtItsCheckBeforeAnyCommand)
{
    // The digest is taken from this same text, so verification passes and the failure comes from
    // reading the file as an archive.
    auto [release, path] = downloaded("kestrova-1.0.13+20.zip", "not a zip archive");

    const std::optional<ApplyUpdateUseCase::Stopped> stopped = await(apply.call(release, path));

    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->step, UpdateFailureStep::install);
    // Only the start is compared, because the detailed reason follows the colon; the whole text is
    // printed when the start differs.
    EXPECT_TRUE(stopped->failure.message().startsWith(
        "خطأ أثناء تثبيت التحديث: Exception: The update archive cannot be read: "))
        << stopped->failure.message().toStdString();
    EXPECT_TRUE(console.linesStartingWith("ℹ️ [Updater]").isEmpty());
}
