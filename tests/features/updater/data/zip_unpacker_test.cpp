/*
 * Unpacks real zip archives into a folder that does not exist beforehand and checks either the
 * resulting tree or the refusal. Archives are written with writeZip, and the broken ones are made
 * from raw bytes. The failing cases share one rule: after a refusal the target folder must not
 * exist, whether the fault lay in an entry name, a link, the archive itself or the disk space.
 */
#include "features/updater/data/zip_unpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "core/error/message_exception.h"
#include "features/updater/data/file_size_limit.h"
#include "features/updater/data/zip_writer.h"
#include "support/test_environment.h"

namespace {

class ZipUnpackerTest : public ::testing::Test
{
protected:
    // The target is built from this member, so this one has to stay declared first. The
    // constructor creates just the root, which leaves the target's existence as a sign that
    // something was unpacked.
    QString root = TestEnvironment::tempPath() + "/unpacking";
    QString target = root + "/program.new";

    ZipUnpackerTest() { QDir().mkpath(root); }

    QString zipOf(const QList<ZipItem> &items, const QString &name = "release.zip") const
    {
        const QString path = root + "/" + name;
        // A fatal assertion needs a function that returns void, so a failed write is reported here
        // and the path is returned anyway.
        EXPECT_TRUE(writeZip(path, items));
        return path;
    }

    // The message the unpacker refused with; empty when it did not refuse.
    QString refusal(const QString &zipPath) const
    {
        // Another type of exception is not caught and fails the test, so a refusal has to arrive
        // as a MessageException.
        try {
            ZipUnpacker::unpack(zipPath, target);
        } catch (const MessageException &refused) {
            return refused.message();
        }
        return QString();
    }

    // The marker keeps a file that cannot be opened apart from one that is empty.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

} // namespace

TEST_F(ZipUnpackerTest, UnpacksFilesFoldersAndInnerLinksWithTheProgramStillExecutable)
{
    // 22 bytes repeated 50,000 times give 1,100,000 bytes, enough to notice content lost or
    // reordered between blocks.
    const QByteArray program = QByteArray("#!/bin/sh\necho 1.0.13\n").repeated(50'000);
    // No entry names the folders "translations" and "translations/ar", so the unpacker has to
    // create them from the file's path.
    const QString zip = zipOf({
        { "kestrova", program, ZipItem::file, {}, 0755 },
        { "lib/", {}, ZipItem::folder },
        { "lib/libkestrova.so.1.0", "library" },
        { "lib/libkestrova.so.1", {}, ZipItem::symlink, "libkestrova.so.1.0" },
        { "translations/ar/kestrova.qm", "عربي" },
    });

    ZipUnpacker::unpack(zip, target);

    EXPECT_EQ(contentOf(target + "/kestrova"), program);
    EXPECT_TRUE(QFileInfo(target + "/kestrova").isExecutable());
    EXPECT_EQ(contentOf(target + "/translations/ar/kestrova.qm"), "عربي");
    // The archive holds a relative link, but symLinkTarget gives an absolute path, hence the
    // comparison with the library's canonical path.
    EXPECT_EQ(QFileInfo(target + "/lib/libkestrova.so.1").symLinkTarget(),
        QFileInfo(target + "/lib/libkestrova.so.1.0").canonicalFilePath());
    EXPECT_EQ(contentOf(target + "/lib/libkestrova.so.1"), "library");
}

// Each archive holds a sound file first: nothing of it may be written either.
TEST_F(ZipUnpackerTest, AnUnsafeEntryRefusesTheWholeArchiveBeforeAnythingIsWritten)
{
    // In the last two cases the entry's name is harmless and its link target is not, so names
    // alone cannot decide. The message differs too: it speaks of an unsafe entry and gives the
    // link's name, not its target.
    const struct
    {
        const char *name;
        ZipItem unsafe;
        const char *refusal;
    } cases[] = {
        { "a name that climbs out", { "../escaped.txt", "evil" },
            "Unsafe path in update archive: ../escaped.txt" },
        { "a deeper climb", { "lib/../../escaped.txt", "evil" },
            "Unsafe path in update archive: lib/../../escaped.txt" },
        { "an absolute name", { "/tmp/escaped.txt", "evil" },
            "Unsafe path in update archive: /tmp/escaped.txt" },
        { "a drive", { "C:escaped.txt", "evil" }, "Unsafe path in update archive: C:escaped.txt" },
        { "a link to an absolute path", { "etc", {}, ZipItem::symlink, "/etc" },
            "Unsafe entry in update archive: etc" },
        { "a link that climbs", { "up", {}, ZipItem::symlink, "../.." },
            "Unsafe entry in update archive: up" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = zipOf({ { "kestrova", "the program", ZipItem::file, {}, 0755 }, c.unsafe });
        EXPECT_EQ(refusal(zip), c.refusal);
        EXPECT_FALSE(QFileInfo::exists(target)) << "nothing is written";
        // This is where a climbing name would land: "../escaped.txt" and "lib/../../escaped.txt"
        // both lead from the target to the root.
        EXPECT_FALSE(QFileInfo::exists(root + "/escaped.txt"));
    }
}

TEST_F(ZipUnpackerTest, AnArchiveThatCannotBeReadWritesNothing)
{
    // A zip keeps its directory at the end, so the half that is kept below has lost it.
    const QString whole
        = zipOf({ { "kestrova", QByteArray(200'000, 'k') }, { "data.bin", QByteArray(200'000, 'd') } });
    QByteArray bytes = contentOf(whole);
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        { "not an archive", "<html>503 Service Unavailable</html>" },
        { "cut in the middle", bytes.left(bytes.size() / 2) },
        { "empty", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(root + "/broken.zip");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing writes out buffered bytes; otherwise the unpacker could read a shorter file than
        // the case describes.
        file.close();
        EXPECT_TRUE(refusal(file.fileName()).startsWith("The update archive cannot be read: "))
            << refusal(file.fileName()).toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST_F(ZipUnpackerTest, ADiskThatFillsWhileUnpackingLeavesNothingBehind)
{
    // The first file has 64 KiB and fits under the limit of 1 MiB, the second has 4 MiB and does
    // not. The failure thus comes after something was written, and there is something to remove.
    // The archive itself is made before the limit applies.
    const QString zip = zipOf(
        { { "kestrova", QByteArray(64 * 1024, 'k') }, { "data.bin", QByteArray(4 * 1024 * 1024, 'd') } });
    // Kept outside the block so that the limit is lifted before the checks run.
    QString refused;
    {
        const FileSizeLimit nearlyFull(1024 * 1024);
        refused = refusal(zip);
    }
    EXPECT_EQ(refused, "Not enough disk space to unpack the update");
    EXPECT_FALSE(QFileInfo::exists(target)) << "what was written is removed";
}
