/*
 * Checks on the real file system that folders and files made through PrivateFiles and
 * SettingsKeyValueStore get rights for their owner alone. The fixture sets the umask to 022 and
 * offers a temporary root; a test sets up paths with known modes, runs the code and reads the
 * permission bits back with stat. The 0755 expected of folders made by plain QDir calls depends on
 * that umask.
 */
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/key_value_store.h"
#include "support/test_environment.h"

namespace {

// The permission bits of a path, as `ls -l` shows them in octal.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    // A path that stat cannot read gives -1, which no masked mode can equal, so a missing file
    // fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type bits: 0100644 becomes 0644.
    return int(info.st_mode & 0777);
}

// Files made under the usual umask would be readable by everyone; the program must not rely on a
// stricter one.
class PrivateFilesTest : public ::testing::Test
{
protected:
    // umask returns the mask it replaces. It belongs to the whole process, so the destructor must
    // put it back.
    PrivateFilesTest()
        : m_umask(::umask(022))
    {
    }
    ~PrivateFilesTest() override { ::umask(m_umask); }

    const QString root = TestEnvironment::tempPath();

private:
    mode_t m_umask;
};

void writeFile(const QString &path, int mode)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // chmod ignores the umask, so the file gets exactly the mode asked for.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

} // namespace

TEST_F(PrivateFilesTest, MakesMissingFoldersForTheirOwnerAndLeavesOthersAlone)
{
    QDir().mkpath(root + "/shared");
    ASSERT_EQ(modeOf(root + "/shared"), 0755);

    EXPECT_TRUE(PrivateFiles::makeFolder(root + "/shared/kestrova/data"));
    EXPECT_EQ(modeOf(root + "/shared"), 0755) << "a folder that was there keeps its rights";
    EXPECT_EQ(modeOf(root + "/shared/kestrova"), 0700);
    EXPECT_EQ(modeOf(root + "/shared/kestrova/data"), 0700);

    EXPECT_TRUE(PrivateFiles::makeFolder(root + "/shared", true));
    EXPECT_EQ(modeOf(root + "/shared"), 0700) << "the program's own folder is narrowed";

    // A plain file cannot hold a folder, so the path below it cannot be made.
    writeFile(root + "/blocker", 0644);
    EXPECT_FALSE(PrivateFiles::makeFolder(root + "/blocker/data"));
    EXPECT_FALSE(PrivateFiles::makeFolder(QString()));
}

TEST_F(PrivateFilesTest, CreatesOrNarrowsAFileForItsOwnerOnly)
{
    PrivateFiles::restrictFile(root + "/new.sqlite");
    EXPECT_TRUE(QFileInfo::exists(root + "/new.sqlite"));
    EXPECT_EQ(QFileInfo(root + "/new.sqlite").size(), 0);
    EXPECT_EQ(modeOf(root + "/new.sqlite"), 0600);

    writeFile(root + "/old.ini", 0644);
    PrivateFiles::restrictFile(root + "/old.ini");
    EXPECT_EQ(modeOf(root + "/old.ini"), 0600);
    QFile kept(root + "/old.ini");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "x") << "narrowing keeps what the file holds";

    QDir().mkpath(root + "/folder.sqlite");
    PrivateFiles::restrictFile(root + "/folder.sqlite");
    EXPECT_EQ(modeOf(root + "/folder.sqlite"), 0755)
        << "a folder in a file's place is left for the opening to report";
}

TEST_F(PrivateFilesTest, PreferencesAreWrittenForTheirOwnerOnly)
{
    // The appdata folder does not exist yet; the store has to make it, and with narrow rights.
    const QString file = root + "/appdata/kestrova_preferences.ini";
    {
        SettingsKeyValueStore store(file);
        store.setString("language_code", "en");
        store.setBool("is_dark_mode", true);
    }
    EXPECT_EQ(modeOf(root + "/appdata"), 0700);
    EXPECT_EQ(modeOf(file), 0600);
    SettingsKeyValueStore reopened(file);
    reopened.setString("currency", "EGP");
    EXPECT_EQ(modeOf(file), 0600) << "saving again keeps the rights";
    EXPECT_EQ(reopened.getString("language_code"), "en");
}
