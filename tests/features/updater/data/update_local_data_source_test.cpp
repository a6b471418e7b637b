#include "features/updater/data/data_sources/update_local_data_source_impl.h"

#include <QCryptographicHash>

#include "core/error/app_exceptions.h"
#include "features/updater/data/archive_entries.h"
#include "features/updater/data/updater_data_fixture.h"
#include "platform/app_paths.h"

namespace {

// A zip archive of empty stored files with the given names: local headers, the central directory
// and its end record, as an archiver writes them.
QByteArray zipOf(const QStringList &names)
{
    const auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, quint16(v & 0xFFFF));
        le16(out, quint16(v >> 16));
    };
    QByteArray archive;
    QByteArray directory;
    for (const QString &name : names) {
        const QByteArray encoded = name.toUtf8();
        const quint32 offset = quint32(archive.size());
        le32(archive, 0x04034b50);
        for (int i = 0; i < 11; ++i)
            le16(archive, 0); // version, flags, method, time, date, crc (2), sizes (4)
        le16(archive, quint16(encoded.size()));
        le16(archive, 0);
        archive.append(encoded);
        le32(directory, 0x02014b50);
        for (int i = 0; i < 12; ++i)
            le16(directory, 0); // versions, flags, method, time, date, crc (2), sizes (4)
        le16(directory, quint16(encoded.size()));
        for (int i = 0; i < 4; ++i)
            le16(directory, 0); // extra, comment, disk, internal attributes
        le32(directory, 0);     // external attributes
        le32(directory, offset);
        directory.append(encoded);
    }
    const quint32 directoryStart = quint32(archive.size());
    archive.append(directory);
    le32(archive, 0x06054b50);
    le16(archive, 0);
    le16(archive, 0);
    le16(archive, quint16(names.size()));
    le16(archive, quint16(names.size()));
    le32(archive, quint32(directory.size()));
    le32(archive, directoryStart);
    le16(archive, 0);
    return archive;
}

class UpdateLocalDataSourceTest : public UpdaterDataTest
{
protected:
    UpdateLocalDataSourceImpl local;
};

} // namespace

TEST_F(UpdateLocalDataSourceTest, TheUpdaterFolderIsNamedInTheProgramsLocalDataFolder)
{
    EXPECT_EQ(UpdateLocalDataSourceImpl::_updatesDir(), AppPaths::appLocalData() + "/KestrovaOfflineUpdates");
}

TEST_F(UpdateLocalDataSourceTest, HashesTheFileAsAStreamInLowerCaseAndGivesNothingForAMissingFile)
{
    const QByteArray content = QByteArray(3 * 1024 * 1024 + 17, 'k');
    const QString path = writeTempFile("kestrova.zip", content);

    EXPECT_EQ(await(local.calculateSha256(path)),
              QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(await(local.calculateSha256(TestEnvironment::tempPath() + "/none.zip")), "");
}

TEST_F(UpdateLocalDataSourceTest, ReadsTheInstalledVersionAndTheStatusTrimmed)
{
    EXPECT_EQ(local.readInstalledUpdateVersion(), std::nullopt);
    EXPECT_EQ(local.checkLastUpdateStatus(), std::nullopt);

    writeUpdaterFile("installed_version.txt", " 1.0.12+17\n");
    writeUpdaterFile("update_status.txt", "FAILED\r\n");
    EXPECT_EQ(local.readInstalledUpdateVersion(), "1.0.12+17");
    EXPECT_EQ(local.checkLastUpdateStatus(), "FAILED");

    writeUpdaterFile("installed_version.txt", "  \n");
    EXPECT_EQ(local.readInstalledUpdateVersion(), std::nullopt);
}

TEST_F(UpdateLocalDataSourceTest, AnArchiveWithAnEntryOutsideItsFolderIsRefusedBeforeAnythingStarts)
{
    const QString good = writeTempFile("good.zip", zipOf({"kestrova.exe", "data/fonts/cairo.ttf"}));
    const QString climbing = writeTempFile("climbing.zip", zipOf({"kestrova.exe", "../../startup/evil.exe"}));
    const QString broken = writeTempFile("broken.zip", "not a zip archive");
    EXPECT_EQ(ArchiveEntries::read(good), (QStringList{"kestrova.exe", "data/fonts/cairo.ttf"}));

    EXPECT_EQ(errorText(failureOf(local.extractArchive(climbing, TestEnvironment::tempPath() + "/pending"))),
              "Exception: Unsafe path in update archive: ../../startup/evil.exe");
    EXPECT_NE(failureOf(local.extractArchive(broken, TestEnvironment::tempPath() + "/pending")), nullptr);
    EXPECT_TRUE(console.linesStartingWith("ℹ️ [Updater] Would start: ").isEmpty());

    // A sound archive gets as far as this system goes: the command it would run, then a refusal.
    EXPECT_EQ(errorText(failureOf(local.extractArchive(good, TestEnvironment::tempPath() + "/pending"))),
              "Exception: Installing updates is not supported on this system");
    const QStringList started = console.linesStartingWith("ℹ️ [Updater] Would start: powershell.exe ");
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started.first().contains("Expand-Archive -LiteralPath '" + good + "'"));
    EXPECT_FALSE(QFile::exists(TestEnvironment::tempPath() + "/pending"));
}
