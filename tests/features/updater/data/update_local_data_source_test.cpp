/*
 * Tests the updater's local side: hashing a download, reading the small state files, checking an
 * archive and starting the installation. The installation tests pass in the install method, the
 * program's path, a fake launcher and a callback that stands for ending the program, so both the
 * PowerShell way and the staged swap run without a real process. In each of them refused input
 * comes first or uses its own launcher, so that the launcher's records show what a refusal left
 * undone. Archives come from a small hand-made zip builder or from writeZip.
 */
#include "features/updater/data/data_sources/update_local_data_source_impl.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "core/error/app_exceptions.h"
#include "features/updater/data/archive_entries.h"
#include "features/updater/data/fake_process_launcher.h"
#include "features/updater/data/update_commands.h"
#include "features/updater/data/updater_data_fixture.h"
#include "features/updater/data/zip_writer.h"
#include "platform/app_paths.h"

namespace {

// A zip archive of empty stored files with the given names: local headers, the central directory
// and its end record, as an archiver writes them.
QByteArray zipOf(const QStringList &names)
{
    // Zip stores its numbers with the low byte first, so 0x0102 goes out as 02 01.
    const auto le16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    // Writes the low half first, which keeps the whole number little-endian: 0x04034b50 becomes
    // the bytes 50 4B 03 04.
    const auto le32 = [&](QByteArray &out, quint32 v) {
        le16(out, quint16(v & 0xFFFF));
        le16(out, quint16(v >> 16));
    };
    // Local headers go straight into the archive while the central directory grows beside it,
    // because the directory has to follow the last local entry.
    QByteArray archive;
    QByteArray directory;
    for (const QString &name : names) {
        const QByteArray encoded = name.toUtf8();
        // Taken before the local header is appended, since the directory entry must point at the
        // header's first byte. A local header here is 30 bytes plus the name, so after
        // "kestrova.exe" with its 12 bytes the second entry starts at 42.
        const quint32 offset = quint32(archive.size());
        le32(archive, 0x04034b50);
        for (int i = 0; i < 11; ++i)
            le16(archive, 0); // version, flags, method, time, date, crc (2), sizes (4)
        // The length counts UTF-8 bytes, not characters; a reader uses it to find where the name
        // ends.
        le16(archive, quint16(encoded.size()));
        le16(archive, 0);
        archive.append(encoded);
        le32(directory, 0x02014b50);
        for (int i = 0; i < 12; ++i)
            le16(directory, 0); // versions, flags, method, time, date, crc (2), sizes (4)
        le16(directory, quint16(encoded.size()));
        for (int i = 0; i < 4; ++i)
            le16(directory, 0); // extra, comment, disk, internal attributes
        le32(directory, 0); // external attributes
        le32(directory, offset);
        directory.append(encoded);
    }
    // Must be read before the directory is appended, otherwise the end record would point past it.
    const quint32 directoryStart = quint32(archive.size());
    archive.append(directory);
    le32(archive, 0x06054b50);
    le16(archive, 0);
    le16(archive, 0);
    // The entry count is written twice, once for this disk and once for the whole archive; they
    // are equal because the archive is not split. The field has 16 bits, so the builder suits
    // lists of up to 65535 names.
    le16(archive, quint16(names.size()));
    le16(archive, quint16(names.size()));
    le32(archive, quint32(directory.size()));
    le32(archive, directoryStart);
    le16(archive, 0);
    return archive;
}

// The member uses the default installation. Tests that extract or install build their own source
// instead, with a fake launcher in it.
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
    // The 17 bytes beyond 3 MiB leave a short last piece for a reader that works in even blocks,
    // so losing the tail would change the digest.
    const QByteArray content = QByteArray(3 * 1024 * 1024 + 17, 'k');
    const QString path = writeTempFile("kestrova.zip", content);

    EXPECT_EQ(await(local.calculateSha256(path)),
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    // A missing file gives an empty string rather than an exception, so a caller that compares
    // digests has to reject the empty one itself.
    EXPECT_EQ(await(local.calculateSha256(TestEnvironment::tempPath() + "/none.zip")), "");
}

TEST_F(UpdateLocalDataSourceTest, ReadsTheInstalledVersionAndTheStatusTrimmed)
{
    // Neither file has been written yet, and absence reads as no value instead of an empty text.
    EXPECT_EQ(local.readInstalledUpdateVersion(), std::nullopt);
    EXPECT_EQ(local.checkLastUpdateStatus(), std::nullopt);

    writeUpdaterFile("installed_version.txt", " 1.0.12+17\n");
    writeUpdaterFile("update_status.txt", "FAILED\r\n");
    EXPECT_EQ(local.readInstalledUpdateVersion(), "1.0.12+17");
    EXPECT_EQ(local.checkLastUpdateStatus(), "FAILED");

    // A file with nothing but white space is trimmed to nothing and then counts as no installed
    // version, the same as a missing file.
    writeUpdaterFile("installed_version.txt", "  \n");
    EXPECT_EQ(local.readInstalledUpdateVersion(), std::nullopt);
}

TEST_F(UpdateLocalDataSourceTest, OnWindowsTheArchiveIsCheckedThenExpandedByPowerShell)
{
    FakeProcessLauncher launcher;
    // The method is named explicitly, so the PowerShell way is exercised whatever system the tests
    // run on.
    UpdateLocalDataSourceImpl windows({ UpdateLocalDataSourceImpl::InstallMethod::powerShell,
        "C:/Program Files/Kestrova/kestrova.exe", &launcher, [] {} });
    const QString good = writeTempFile("good.zip", zipOf({ "kestrova.exe", "data/fonts/cairo.ttf" }));
    const QString climbing
        = writeTempFile("climbing.zip", zipOf({ "kestrova.exe", "../../startup/evil.exe" }));
    const QString broken = writeTempFile("broken.zip", "not a zip archive");
    const QString pending = TestEnvironment::tempPath() + "/pending";
    // Shows that the hand-made archive is readable, so the refusal of the climbing one below comes
    // from its entry name and not from a malformed file.
    EXPECT_EQ(ArchiveEntries::read(good), (QStringList { "kestrova.exe", "data/fonts/cairo.ttf" }));

    // The first entry of this archive is acceptable; a single bad name is enough to refuse the
    // whole archive.
    EXPECT_EQ(errorText(failureOf(windows.extractArchive(climbing, pending))),
        "Exception: Unsafe path in update archive: ../../startup/evil.exe");
    EXPECT_NE(failureOf(windows.extractArchive(broken, pending)), nullptr);
    EXPECT_TRUE(launcher.runs.isEmpty()) << "PowerShell never sees an unsafe or unreadable archive";

    EXPECT_EQ(failureOf(windows.extractArchive(good, pending)), nullptr);
    // Exactly one run also confirms that the two refused archives added none.
    ASSERT_EQ(launcher.runs.size(), 1);
    EXPECT_EQ(launcher.runs[0].program, "powershell.exe");
    // The script is the last argument. Both paths go through toNativeSeparators, which gives
    // backslashes on Windows and changes nothing elsewhere, so the expected text is built the same
    // way.
    EXPECT_EQ(launcher.runs[0].arguments.last(),
        "Expand-Archive -LiteralPath '" + QDir::toNativeSeparators(good) + "' -DestinationPath '"
            + QDir::toNativeSeparators(pending) + "' -Force");

    // The launcher now reports a failed run: its last text becomes the reason in the message and
    // "partial" follows as the output.
    launcher.runOutcome = { true, 1, "partial", "Access denied" };
    EXPECT_EQ(errorText(failureOf(windows.extractArchive(good, pending))),
        "Exception: PowerShell extraction failed: Access denied\nOutput: partial");
}

TEST_F(UpdateLocalDataSourceTest, OnWindowsTheInstallerOrTheSwapStartsAndTheProgramEnds)
{
    // The file's extension picks the command: an .exe is run as an installer, a zip is swapped in
    // by script. The upper-case ".ZIP" shows that letter case does not matter.
    const struct
    {
        const char *file;
        ProcessCommand started;
    } cases[] = {
        { "C:/Temp/updates/update_1.0.13+2.exe",
            UpdateCommands::installer(QDir::toNativeSeparators("C:/Temp/updates/update_1.0.13+2.exe")) },
        { "C:/Temp/updates/update_1.0.13+2.ZIP",
            UpdateCommands::swap(QDir::toNativeSeparators("C:/Temp/updates/update_1.0.13+2.ZIP"),
                QDir::toNativeSeparators("C:/Program Files/Kestrova"),
                QDir::toNativeSeparators("C:/Program Files/Kestrova/kestrova.exe")) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        FakeProcessLauncher launcher;
        int ended = 0;
        UpdateLocalDataSourceImpl windows({ UpdateLocalDataSourceImpl::InstallMethod::powerShell,
            "C:/Program Files/Kestrova/kestrova.exe", &launcher, [&] { ++ended; } });
        EXPECT_EQ(failureOf(windows.launchSwapperScript(c.file, "1.0.13+2")), nullptr);
        ASSERT_EQ(launcher.starts.size(), 1);
        EXPECT_EQ((ProcessCommand { launcher.starts[0].program, launcher.starts[0].arguments }), c.started);
        EXPECT_EQ(ended, 1);
        // The version is on record as soon as the launch succeeds, before any new program has run.
        EXPECT_EQ(windows.readInstalledUpdateVersion(), "1.0.13+2");
    }

    // A command that cannot start leaves the program running.
    FakeProcessLauncher refusing;
    refusing.canStart = false;
    int ended = 0;
    UpdateLocalDataSourceImpl windows({ UpdateLocalDataSourceImpl::InstallMethod::powerShell,
        "C:/Program Files/Kestrova/kestrova.exe", &refusing, [&] { ++ended; } });
    EXPECT_EQ(errorText(failureOf(windows.launchSwapperScript("C:/Temp/u.exe", "1.0.13+2"))),
        "Exception: Could not start " + QDir::toNativeSeparators("C:/Temp/u.exe"));
    EXPECT_EQ(ended, 0);
}

// Here the release is staged beside the program and the program started again to swap it in.
TEST_F(UpdateLocalDataSourceTest, HereTheReleaseIsStagedBesideTheProgramWhichStartsAgain)
{
    // The staging folder is this path with ".new" added, so it lies next to the program's folder
    // and not inside it.
    const QString folder = TestEnvironment::tempPath() + "/opt/kestrova";
    QDir().mkpath(folder);
    ASSERT_NO_FATAL_FAILURE(writeFile(folder + "/kestrova", "program 1.0.12"));
    FakeProcessLauncher launcher;
    int ended = 0;
    UpdateLocalDataSourceImpl here({ UpdateLocalDataSourceImpl::InstallMethod::stagedSwap,
        folder + "/kestrova", &launcher, [&] { ++ended; } });
    const QString release = TestEnvironment::tempPath() + "/update_1.0.13+2.zip";
    ASSERT_TRUE(writeZip(release, { { "kestrova", "program 1.0.13", ZipItem::file, {}, 0755 } }));
    const QString climbing = TestEnvironment::tempPath() + "/climbing.zip";
    ASSERT_TRUE(writeZip(climbing, { { "kestrova", "program 1.0.13" }, { "../escaped", "evil" } }));

    EXPECT_EQ(errorText(failureOf(here.extractArchive(climbing, TestEnvironment::tempPath() + "/pending"))),
        "Exception: Unsafe path in update archive: ../escaped");
    // Launching checks the entry names by itself, so it does not depend on an earlier call to
    // extractArchive.
    EXPECT_EQ(errorText(failureOf(here.launchSwapperScript(climbing, "1.0.13+2"))),
        "Exception: Unsafe path in update archive: ../escaped");
    // No setup.exe was written to disk, so this refusal is decided by the name alone.
    EXPECT_EQ(errorText(failureOf(
                  here.launchSwapperScript(TestEnvironment::tempPath() + "/setup.exe", "1.0.13+2"))),
        "Exception: This system installs releases from zip archives only");
    // These checks have to stand before the successful launch below, which creates the very traces
    // they rule out.
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder + ".new"));
    EXPECT_EQ(here.readInstalledUpdateVersion(), std::nullopt) << "nothing was installed";

    EXPECT_EQ(failureOf(here.launchSwapperScript(release, "1.0.13+2")), nullptr);
    ASSERT_EQ(launcher.starts.size(), 1);
    // The installed path is started, not the staged copy; the swap is left to that next start.
    EXPECT_EQ(launcher.starts[0].program, folder + "/kestrova");
    EXPECT_EQ(ended, 1);
    QFile staged(folder + ".new/kestrova");
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), "program 1.0.13");
    EXPECT_EQ(here.readInstalledUpdateVersion(), "1.0.13+2");

    // When the program cannot be started again, nothing stays staged to swap in later.
    launcher.canStart = false;
    // The folder staged by the first launch still exists here, so this attempt has to cope with it
    // and then remove the staging after the failed start.
    EXPECT_NE(failureOf(here.launchSwapperScript(release, "1.0.13+2")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(folder + ".new"));
    // The one call dates from the first launch; a failed start must leave the running program
    // alive.
    EXPECT_EQ(ended, 1);
}
